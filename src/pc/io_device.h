#pragma once
// A device on the PC's I/O bus, as the CPU dispatches port reads and writes to it.

#include <cstdint>

namespace pc {

/// A device that answers reads and writes of a range of I/O ports.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

}  // namespace pc
