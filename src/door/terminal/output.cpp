// Caller output: every text goes to the local screen and, while a caller is on
// line, through the serial driver to the caller's terminal, with colour as ANSI
// sequences unless the caller's terminal is plain text.

#include <cmath>

#include "door/door.h"
#include "pc/ansi_screen.h"
#include "pc/machine.h"
#include "pc/text.h"
#include "serial/driver.h"

namespace door {

namespace {
/// SendRemote waits while this many characters or more are still to go.
constexpr int16_t kTransmitHighWater = 4096;
/// The most of a text handed to the driver at once: what the ring, 8191
/// characters, always has room for once SendRemote's wait is over.
constexpr size_t kTransmitPiece = kTransmitHighWater;
/// A line that has taken no character for this long while the door has
/// output for it is taken as a lost carrier: nobody reads it any more.
constexpr int kLineStallSeconds = 60;
}  // namespace

void Door::ShowText(std::string& text, int bell, int line_end, float& colour) {
  pc::Screen& screen = machine_.screen();
  std::string escape;
  SetColour(escape, colour);
  SendRemote(escape);

  if (PendingColumn != 0) {
    int pad = static_cast<int>(PendingColumn) - screen.Column();
    if (pad < 0) pad = 0;
    text.insert(0, static_cast<size_t>(pad), ' ');
    PendingColumn = 0;
  }

  screen.Write(text);

  if (BlinkNext == 1) {
    if (AnsiCaller()) text += ctx_.EscReset;
    screen.SetColour(15, 0);
    BlinkNext = 0;
  }

  CheckTimeLeft();

  SendRemote(text);
  if (bell == 1) SendBell();
  if (line_end == 1) BlankLines(1);
}

void Door::Show(std::string text, int bell, int line_end, float colour) {
  ShowText(text, bell, line_end, colour);
}

void Door::SetColour(std::string& escape, float& colour) {
  if (colour == 0) colour = 7;
  int index = WholeNumber(colour) & 15;
  escape = ctx_.ColourTable[static_cast<size_t>(index)];
  int blink_add = 0;
  if (BlinkNext == 1) {
    escape += ctx_.EscBlink;
    blink_add = 16;
  }
  machine_.screen().SetColour(index + blink_add, 0);
  if (!AnsiCaller()) escape.clear();
}

void Door::SendRemote(const std::string& text) {
  if (ctx_.ConnectSpeed == 1) return;
  if (CarrierPresent() == 0) CarrierLost();
  const std::string out = screen_reader_ ? plain_lines_.Filter(text) : text;
  // A text longer than the ring goes in pieces as the ring frees: below the
  // high water mark the ring has room for a whole piece of that size.
  size_t at = 0;
  do {
    WaitForLine(kTransmitHighWater);
    std::string piece = out.substr(at, kTransmitPiece);
    int16_t port = PortNumber(), status = 0;
    driver_.PortSend(port, piece, status);
    at += piece.size();
  } while (at < out.size());
  WaitForLine(1);
}

void Door::WaitForLine(int16_t below) {
  WaitWhileSending([&] { return TransmitQueued() >= below; });
}

void Door::WaitUntilSent() {
  if (ctx_.ConnectSpeed == 1) return;
  if (CarrierPresent() == 0) CarrierLost();
  WaitWhileSending([&] { return StillSending(); });
}

bool Door::StillSending() {
  const int moved_at = line_moved_at_;
  const bool ring_was_empty = line_queued_ == 0;
  if (TransmitQueued() > 0) return true;
  int16_t port = PortNumber(), done = 0, status = 0;
  driver_.PortSendDone(port, done, status);
  // The UART still holding the last character since the ring ran empty is a
  // line that has taken nothing meanwhile.
  if (done == 0 && ring_was_empty) line_moved_at_ = moved_at;
  return done == 0;
}

void Door::WaitWhileSending(const std::function<bool()>& sending) {
  // Each pass keeps the call in check as the answer prompt does: a caller
  // whose line stops taking output cannot hold the node past his time, nor
  // for more than a minute.
  while (sending()) {
    if (SecondsSince(line_moved_at_) >= kLineStallSeconds) CarrierLost();
    machine_.Idle();
    if (CarrierPresent() == 0) CarrierLost();
    CheckTimeLeft();
  }
}

int16_t Door::TransmitQueued() {
  int16_t port = PortNumber(), queued = 0, status = 0;
  driver_.PortSendQueued(port, queued, status);
  // The line is moving when it took a character since the last look, or when
  // the door had nothing for it then.
  if (queued == 0 || line_queued_ == 0 || queued < line_queued_) line_moved_at_ = WholeSecondsNow();
  line_queued_ = queued;
  return queued;
}

void Door::SendBell() { SendRemote("\a"); }

void Door::BlankLines(int count) {
  for (int i = 1; i <= count; ++i) {
    machine_.screen().NewLine();
    SendRemote("\r\n");
  }
}

void Door::TrimText(std::string& text) { text = std::string(pc::Trimmed(text)); }

float Door::CentredColumn(size_t length) { return std::floor((80.0f - static_cast<float>(length)) / 2.0f); }

void Door::CentreNext(std::string& text) {
  TrimText(text);
  PendingColumn = CentredColumn(text.size());
}

void Door::ClearScreens() {
  machine_.screen().ClearTextArea();
  if (ctx_.ConnectSpeed != 1) {
    if (screen_reader_) {
      SendRemote("\r\n");  // plain lines: a blank line stands between two screens
    } else if (ctx_.GraphicsMode == 1) {
      // ESC[2J alone leaves the cursor where it was on ANSI terminals other
      // than DOS's: home it, so each screen is drawn from the top everywhere.
      SendRemote("\x1B[2J\x1B[H");
    } else if (ctx_.GraphicsMode == 0) {
      std::string lines;
      for (int i = 0; i < 25; ++i) lines += "\r\n";
      SendRemote(lines);
    }
  }
  DrawStatusLine();
}

void Door::ShowArt(std::string_view bytes) {
  const std::string shown = AnsiCaller() ? std::string(bytes) : pc::WithoutSequences(bytes);
  pc::AnsiScreen(machine_.screen()).Write(shown);
  CheckTimeLeft();
  if (AnsiCaller()) SendRemote(ctx_.EscReset);
  SendRemote(shown);
  if (machine_.screen().Column() != 1) BlankLines(1);
}

void Door::RubOutLine() {
  pc::Screen& screen = machine_.screen();
  int n = screen.Column() - 1;
  // A screen reader has said the line already: it stays, and the line ends.
  if (screen_reader_ && n > 0 && ctx_.ConnectSpeed != 1) SendRemote("\r\n");
  for (int i = 0; i < n; ++i) {
    screen.Locate(screen.Row(), screen.Column() - 1);
    screen.Write(" ");
    screen.Locate(screen.Row(), screen.Column() - 1);
    if (ctx_.ConnectSpeed != 1 && !screen_reader_) SendRemote("\b \b");
  }
}

int Door::CarrierPresent() {
  // A local call's line is the console: its hang-up is the call's, until the
  // ending has begun (it then goes on, as after a lost carrier).
  if (ctx_.ConnectSpeed == 1) return ending_ || !machine_.console_hung_up() ? 1 : 0;
  int16_t port = PortNumber();
  int16_t carrier = 0, status = 0;
  driver_.PortCarrier(port, carrier, status);
  return carrier;
}

void Door::CarrierLost() {
  NoteEnding(ctx_.ConnectSpeed == 1 ? EndReason::kConsoleHungUp : EndReason::kCarrierLost);
  pc::Screen& screen = machine_.screen();
  screen.SetForeground(12);
  screen.NewLine();
  screen.Write("Carrier Dropped...");
  screen.NewLine();
  ctx_.ConnectSpeed = 1;
  EndDoor();
}

}  // namespace door
