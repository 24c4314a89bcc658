#include "serial/driver.h"

#include "pc/machine.h"

namespace serial {

// Until the UART driver is built every port reads as absent: the BIOS data
// area holds no address, so opening fails with ErrBadPort.

Driver::Driver(pc::Machine& machine) : machine_(machine) {}

static bool ValidPort(int16_t port) { return port == 1 || port == 2; }

void Driver::PortSetBuffers(int16_t& port, int16_t& status) {
  status = ValidPort(port) ? 0 : -kErrBadPort;
}

void Driver::PortOpen(int16_t& port, int16_t&, int16_t&, int16_t&, int16_t&, int16_t& status) {
  if (!ValidPort(port) || machine_.bios().ComAddress(port) == 0) {
    status = -kErrBadPort;
    return;
  }
  status = -kErrBadPort;
}

void Driver::PortSend(int16_t& port, std::string&, int16_t& status) {
  status = ValidPort(port) ? -kErrNotOpen : -kErrBadPort;
}
void Driver::PortSendQueued(int16_t& port, int16_t&, int16_t& status) {
  status = ValidPort(port) ? -kErrNotOpen : -kErrBadPort;
}
void Driver::PortReceiveCount(int16_t& port, int16_t&, int16_t& status) {
  status = ValidPort(port) ? -kErrNotOpen : -kErrBadPort;
}
void Driver::PortReceive(int16_t& port, std::string&, int16_t&, int16_t& status) {
  status = ValidPort(port) ? -kErrNotOpen : -kErrBadPort;
}
void Driver::PortCarrier(int16_t& port, int16_t&, int16_t& status) {
  status = ValidPort(port) ? -kErrNotOpen : -kErrBadPort;
}
void Driver::PortClose(int16_t& port, int16_t& status) { status = ValidPort(port) ? 0 : -kErrBadPort; }

}  // namespace serial
