// Caller output: every text goes to the local screen and, while a caller is on
// line, through the serial driver to the caller's terminal, with colour as ANSI
// sequences unless the caller's terminal is plain text.

#include <cmath>

#include "door/door.h"
#include "pc/machine.h"
#include "serial/driver.h"

namespace door {

namespace {
/// SendRemote waits while this many characters or more are still to go.
constexpr int16_t kTransmitHighWater = 4096;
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
    if (ctx_.GraphicsMode != 0) text += ctx_.EscReset;
    screen.SetColour(15, 0);
    BlinkNext = 0;
  }

  ctx_.TimeLeft = MinutesLeft();
  WarnTimeLeft(ctx_.TimeLeft);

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
  if (ctx_.GraphicsMode == 0) escape.clear();
}

void Door::SendRemote(const std::string& text) {
  if (ctx_.ConnectSpeed == 1) return;
  if (CarrierPresent() == 0) CarrierLost();
  int16_t port = PortNumber();
  int16_t queued = 0, status = 0;
  for (;;) {
    driver_.PortSendQueued(port, queued, status);
    if (queued < kTransmitHighWater) break;
    machine_.Idle();
  }
  std::string out = text;
  driver_.PortSend(port, out, status);
  for (;;) {
    driver_.PortSendQueued(port, queued, status);
    if (queued == 0) break;
    machine_.Idle();
  }
}

void Door::SendBell() { SendRemote("\a"); }

void Door::BlankLines(int count) {
  for (int i = 1; i <= count; ++i) {
    machine_.screen().NewLine();
    SendRemote("\r\n");
  }
}

void Door::TrimText(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
}

void Door::CentreNext(std::string& text) {
  TrimText(text);
  PendingColumn = std::floor((80.0f - static_cast<float>(text.size())) / 2.0f);
}

void Door::ClearScreens() {
  machine_.screen().ClearTextArea();
  if (ctx_.ConnectSpeed != 1) {
    if (ctx_.GraphicsMode == 1) {
      SendRemote("\x1B[2J");
    } else if (ctx_.GraphicsMode == 0) {
      std::string lines;
      for (int i = 0; i < 25; ++i) lines += "\r\n";
      SendRemote(lines);
    }
  }
  DrawStatusLine();
}

void Door::RubOutLine() {
  pc::Screen& screen = machine_.screen();
  int n = screen.Column() - 1;
  for (int i = 0; i < n; ++i) {
    screen.Locate(screen.Row(), screen.Column() - 1);
    screen.Write(" ");
    screen.Locate(screen.Row(), screen.Column() - 1);
    if (ctx_.ConnectSpeed != 1) SendRemote("\b \b");
  }
}

int Door::CarrierPresent() {
  if (ctx_.ConnectSpeed == 1) return 1;
  int16_t port = PortNumber();
  int16_t carrier = 0, status = 0;
  driver_.PortCarrier(port, carrier, status);
  return carrier;
}

void Door::CarrierLost() {
  NoteEnding(EndReason::kCarrierLost);
  pc::Screen& screen = machine_.screen();
  screen.SetForeground(12);
  screen.NewLine();
  screen.Write("Carrier Dropped...");
  screen.NewLine();
  ctx_.ConnectSpeed = 1;
  EndDoor();
}

}  // namespace door
