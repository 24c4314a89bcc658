// Caller input: AskCaller reads an answer from the caller's line and the local
// keyboard at once, echoing on both screens, while it keeps the call alive:
// time check, inactivity limit, carrier, status line, sysop keys and chat.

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
constexpr char kEnter = 13;
constexpr char kLineFeed = 10;
constexpr char kNul = 0;
constexpr char kBackspace = 8;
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

void Door::ShowPromptAndAnswer(AskState& ask) {
  std::string prompt = ask.prompt;
  ShowText(prompt, 0, 0, ask.colour);
  float echo = kEchoColour;
  ShowText(ctx_.CallerAnswer, 0, 0, echo);
}

void Door::WaitPass(AskState& ask) {
  CheckTimeLeft();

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
  } else if (key[0] == kBackspace) {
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
  if (c[0] == kBackspace) {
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
