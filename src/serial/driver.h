#pragma once
// The serial port driver's call interface: the eight operations through which
// the door layer drives the caller's port. Every argument is passed by
// reference and the status comes last: 0 on success, or minus a status code.

#include <cstdint>
#include <string>

namespace pc {
class Machine;
}

namespace serial {

/// Status codes, given negated in the status argument.
enum StatusCode : int16_t {
  kErrBadPort = 1,
  kErrBadSpeed = 2,
  kErrBadParity = 3,
  kErrBadStopBits = 4,
  kErrBadDataBits = 5,
  kErrNoBuffers = 6,
  kErrNotOpen = 7,
  kErrNoRoom = 8,
};

class Driver {
 public:
  explicit Driver(pc::Machine& machine);
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  void PortSetBuffers(int16_t& port, int16_t& status);
  void PortOpen(int16_t& port, int16_t& speed_code, int16_t& parity, int16_t& stop_bits,
                int16_t& data_bits, int16_t& status);
  void PortSend(int16_t& port, std::string& text, int16_t& status);
  void PortSendQueued(int16_t& port, int16_t& queued, int16_t& status);
  void PortReceiveCount(int16_t& port, int16_t& count, int16_t& status);
  void PortReceive(int16_t& port, std::string& buffer, int16_t& moved, int16_t& status);
  void PortCarrier(int16_t& port, int16_t& carrier, int16_t& status);
  void PortClose(int16_t& port, int16_t& status);

 private:
  pc::Machine& machine_;
};

}  // namespace serial
