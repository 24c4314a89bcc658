// Caller input: AskCaller reads an answer from the caller's line and the local
// keyboard at once, echoing on both screens, while it keeps the call alive:
// time check, inactivity limit, carrier, status line, sysop keys and chat.

#include <algorithm>
#include <cmath>

#include "door/door.h"
#include "door/door_texts.h"
#include "door/terminal/ask_state.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "serial/driver.h"

namespace door {

namespace {
constexpr int kInactivityLimit = 300;
/// The most characters an answer holds, limit or not (a counted string's
/// most): what a flooding caller sends past it is dropped as at a length
/// limit, so it costs no memory.
constexpr size_t kAnswerRoom = 32767;
constexpr float kEchoColour = 11;
/// A timed answer's count.
constexpr int kCountColour = 14;
constexpr char kEnter = 13;
constexpr char kLineFeed = 10;
constexpr char kNul = 0;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;
/// The one rule of rubbing out, for the caller's line and the local keyboard
/// alike: BS, and DEL, which many terminals send for their Backspace key.
bool IsRubOut(char c) { return c == kBackspace || c == kDelete; }
constexpr char kEscape = 27;
}  // namespace

void Door::AskCaller(const std::string& prompt, int limit, float colour) {
  AskState ask;
  ask.prompt = prompt;
  ask.colour = colour;
  ask.limit = limit;
  ask.last_key_time = WholeSecondsNow();
  ctx_.CallerAnswer.clear();
  ShowPromptAndAnswer(ask);
  while (!ask.done) WaitPass(ask);
}

namespace {
/// Whole seconds of a timed answer's clock after `ticks`.
int ClockSeconds(uint32_t ticks) { return static_cast<int>(static_cast<double>(ticks) / pc::kTicksPerSecond); }
/// The first tick count at which the clock shows `second`.
uint32_t ClockTicks(int second) {
  return static_cast<uint32_t>(std::ceil(static_cast<double>(second) * pc::kTicksPerSecond - 1e-9));
}
std::string CountText(int seconds_left) {
  std::string digits = std::to_string(seconds_left);
  return "[" + std::string(digits.size() < 2 ? 2 - digits.size() : 0, ' ') + digits + "]";
}
}  // namespace

Door::TimedAnswer Door::AskCallerTimed(const std::string& prompt, int limit, float colour, int seconds,
                                       std::optional<uint32_t> clock_start) {
  AskState ask;
  ask.prompt = prompt;
  ask.colour = colour;
  ask.limit = limit;
  ask.seconds = std::clamp(seconds, 1, kMostAnswerSeconds);
  ask.last_key_time = WholeSecondsNow();
  if (clock_start) {
    ask.clock_start = *clock_start;
    int elapsed = ClockSeconds(pc::TicksBetween(ask.clock_start, machine_.clock().TickOfDay()));
    ask.count_shown = std::max(ask.seconds - elapsed, 0);
  }
  ctx_.CallerAnswer.clear();
  ShowPromptAndAnswer(ask);
  if (!clock_start) {
    // The caller's time to answer begins when he can see the whole question.
    WaitUntilSent();
    ask.clock_start = machine_.clock().TickOfDay();
  }
  while (!ask.done) WaitPass(ask);
  return {!ask.out_of_time, ask.out_of_time ? 0 : ask.count_shown, ask.clock_start};
}

void Door::RunAnswerClock(AskState& ask) {
  if (ask.chat) return;  // the clock stands while the sysop talks
  const uint32_t now = machine_.clock().TickOfDay();
  const int elapsed = ClockSeconds(pc::TicksBetween(ask.clock_start, now));
  if (elapsed >= ask.seconds) {
    ask.out_of_time = true;
    ask.done = true;
    BlankLines(1);
    return;
  }
  DrawAnswerCount(ask, ask.seconds - elapsed);
  machine_.WakeAt((ask.clock_start + ClockTicks(elapsed + 1)) % pc::kTicksPerDay);
}

void Door::DrawAnswerCount(AskState& ask, int seconds_left) {
  if (seconds_left == ask.count_shown) return;
  ask.count_shown = seconds_left;
  const std::string count = CountText(seconds_left);
  pc::Screen& screen = machine_.screen();
  const int row = screen.Row(), column = screen.Column(), fg = screen.foreground(), bg = screen.background();
  screen.Locate(ask.prompt_row, ask.prompt_column);
  screen.SetColour(kCountColour, 0);
  screen.Write(count);
  screen.SetColour(fg, bg);
  screen.Locate(row, column);
  if (ctx_.ConnectSpeed == 1 || !AnsiCaller()) return;
  // Saved and restored around the count, the cursor stays in the answer.
  std::string back = ask.prompt_column > 1 ? "\x1B[" + std::to_string(ask.prompt_column - 1) + "C" : "";
  SendRemote("\x1B[s\r" + back + ctx_.ColourTable[static_cast<size_t>(kCountColour)] + count + "\x1B[u" +
             ctx_.ColourTable[static_cast<size_t>(kEchoColour)]);
}

void Door::ShowPromptAndAnswer(AskState& ask) {
  std::string prompt = ask.prompt;
  if (ask.seconds > 0) {
    pc::Screen& screen = machine_.screen();
    ask.prompt_row = screen.Row();
    ask.prompt_column = screen.Column();
    // The count's room: its first drawing goes out with the prompt.
    float count_colour = static_cast<float>(kCountColour);
    int left = ask.count_shown < 0 ? ask.seconds : ask.count_shown;
    screen.SetColour(kCountColour, 0);
    screen.Write(CountText(left));
    if (AnsiCaller()) {
      std::string escape;
      SetColour(escape, count_colour);
      SendRemote(escape + CountText(left));
    }
    ask.count_shown = left;
    prompt = " " + prompt;
  }
  ShowText(prompt, 0, 0, ask.colour);
  float echo = kEchoColour;
  ShowText(ctx_.CallerAnswer, 0, 0, echo);
}

void Door::WaitPass(AskState& ask) {
  if (CarrierPresent() == 0) CarrierLost();
  CheckTimeLeft();
  if (ask.seconds > 0) {
    RunAnswerClock(ask);
    if (ask.done) return;
  }

  if (SecondsSince(ask.last_key_time) >= kInactivityLimit) {
    NoteEnding(EndReason::kKeyboardTime);
    Show(Text(kTextKeyboardTime), 1, 1, 12);
    EndDoor();
  }

  if (ask.chat && machine_.screen().Column() == 80) {
    NewChatLine(ask);
    return;
  }

  std::string clock = TimeOfDay(false);
  if (clock != ask.last_clock || ctx_.TimeLeft != ask.last_time_left) {
    ask.last_time_left = ctx_.TimeLeft;
    ask.last_clock = clock;
    DrawStatusLine();
  }

  std::string key = machine_.keyboard().Take();
  if (!key.empty()) {
    HandleLocalKey(ask, key);
    return;
  }
  if (ctx_.ConnectSpeed == 1 || RemoteCharsWaiting() == 0) {
    // What this loop checks by the clock changes only when the minute turns
    // (time check, status line) and when the inactivity limit falls due;
    // keys, the caller's bytes and a hang-up wake the wait by themselves.
    machine_.WakeAt(NextMinuteTick());
    machine_.WakeAt(pc::FirstTickOfSecond(ask.last_key_time + kInactivityLimit));
    machine_.Idle();
    return;
  }
  HandleRemoteChar(ask);
}

bool Door::RestOfEnter(bool& after_enter, const std::string& c) {
  bool rest = after_enter && c.size() == 1 && (c[0] == kLineFeed || c[0] == kNul);
  after_enter = c.size() == 1 && c[0] == kEnter;
  return rest;
}

void Door::HandleLocalKey(AskState& ask, const std::string& key) {
  if (RestOfEnter(keyboard_after_enter_, key)) return;
  if (key == pc::ExtendedKey(pc::scan::kF10) && !ask.chat) {
    StartChat(ask);
  } else if (key[0] == '\0') {
    HandleSysopKey(key);
  } else if (ask.chat && key[0] == kEscape) {
    EndChat(ask);
  } else if (key[0] == kEnter) {
    AnswerComplete(ask);
  } else if (IsRubOut(key[0])) {
    EraseLastChar(ctx_.CallerAnswer);
  } else {
    AcceptChar(ask, key, 10);
  }
}

void Door::HandleRemoteChar(AskState& ask) {
  std::string c = " ";
  ReadRemoteChar(c);
  if (RestOfEnter(line_after_enter_, c)) return;
  if (c[0] == kEnter) {
    AnswerComplete(ask);
    return;
  }
  if (IsRubOut(c[0])) {
    EraseLastChar(ctx_.CallerAnswer);
    return;
  }
  AcceptChar(ask, c, 11);
}

void Door::AcceptChar(AskState& ask, const std::string& c, float chat_colour) {
  if (ask.limit != 0 && static_cast<int>(ctx_.CallerAnswer.size()) >= ask.limit) return;
  if (ctx_.CallerAnswer.size() >= kAnswerRoom) return;
  ctx_.CallerAnswer += c;
  if (ask.chat) {
    std::string escape;
    SetColour(escape, chat_colour);
    SendRemote(escape);
  }
  ask.last_key_time = WholeSecondsNow();
  EchoText(c);
}

void Door::AnswerComplete(AskState& ask) {
  if (ask.chat) {
    NewChatLine(ask);
    return;
  }
  BlankLines(1);
  ask.done = true;
}

void Door::EchoText(const std::string& text) {
  machine_.screen().Write(text);
  SendRemote(text);
}

void Door::EraseLastChar(std::string& text) {
  if (text.empty()) return;
  text.pop_back();
  pc::Screen& screen = machine_.screen();
  // An answer that wrapped rubs out back across the line end.
  int row = screen.Row(), column = screen.Column() - 1;
  if (column < 1 && row > screen.band_top()) {
    --row;
    column = pc::Screen::kColumns;
  }
  if (column >= 1) {
    screen.Locate(row, column);
    screen.Write(" ");
    screen.Locate(row, column);
  }
  SendRemote("\b \b");
}

int Door::RemoteCharsWaiting() {
  if (ctx_.ConnectSpeed == 1) return 0;
  if (CarrierPresent() == 0) CarrierLost();
  int16_t port = PortNumber();
  int16_t count = 0, status = 0;
  driver_.PortReceiveCount(port, count, status);
  return count;
}

void Door::ReadRemoteChar(std::string& c) {
  if (ctx_.ConnectSpeed == 1) return;
  if (CarrierPresent() == 0) CarrierLost();
  int16_t port = PortNumber();
  int16_t count = 0, status = 0;
  driver_.PortReceiveCount(port, count, status);
  if (count == 0) return;
  c = " ";
  int16_t moved = 0;
  driver_.PortReceive(port, c, moved, status);
}

std::string Door::TimeOfDay(bool with_seconds) {
  std::string text = machine_.clock().TimeText();
  return with_seconds ? text : text.substr(0, 5);
}

}  // namespace door
