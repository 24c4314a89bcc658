// Opening the caller's port at start-up, with the speed code and line format
// the driver takes.

#include "door/door.h"
#include "pc/machine.h"
#include "serial/driver.h"

namespace door {

int16_t Door::PortNumber() const { return static_cast<int16_t>(WholeNumber(ctx_.ComPortNumber)); }

void Door::OpenCommPort() {
  int16_t port = PortNumber();
  auto speed = static_cast<int16_t>(static_cast<uint32_t>(ctx_.ConnectSpeed) & 0xFFFF);
  if (ctx_.ConnectSpeed == 38400) speed = -384;
  if (ctx_.ConnectSpeed == 57600) speed = -576;
  if (ctx_.ConnectSpeed == 115200) speed = -1152;

  int16_t data_bits = 0, parity = 0, stop_bits = 0;
  if (ctx_.DataBits == 7) {
    data_bits = 7;
    parity = 2;
    stop_bits = 1;
  } else if (ctx_.DataBits == 8) {
    data_bits = 8;
    parity = 0;
    stop_bits = 1;
  }

  int16_t status = 0;
  driver_.PortSetBuffers(port, status);
  driver_.PortOpen(port, speed, parity, stop_bits, data_bits, status);
  if (status == 0) return;

  // A number on the local screen is followed by one blank.
  pc::Screen& screen = machine_.screen();
  screen.SetColour(12, 0);
  screen.Write("Error " + NumberText(static_cast<int32_t>(status)) + " " + " opening comm port");
  screen.NewLine();
  StartupFailed();
}

}  // namespace door
