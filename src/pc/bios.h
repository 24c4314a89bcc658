#pragma once
// The BIOS: the data area words the door reads (COM port addresses) and the
// timer interrupt, which counts ticks and calls interrupt 1Ch while IRQ 0 is
// still in service.

#include <cstdint>

#include "pc/cpu.h"
#include "pc/memory.h"

namespace pc {

class Bios {
 public:
  static constexpr uint32_t kComAddresses = 0x400;  // 0040:0000, 0040:0002
  static constexpr uint32_t kTickCount = 0x46C;     // 0040:006C
  static constexpr uint32_t kMidnightFlag = 0x470;  // 0040:0070

  Bios(Cpu& cpu, Memory& memory);
  /// Sets the vectors of the timer interrupt (08h) and the user tick (1Ch).
  void Install();
  /// Records a UART address for COM1 or COM2 (0: the port is not wired).
  void SetComAddress(int port, uint16_t base);
  uint16_t ComAddress(int port) const;
  /// Ticks the timer interrupt has counted.
  uint64_t ticks_delivered() const { return ticks_delivered_; }

 private:
  void TimerInterrupt(Regs& regs);

  Cpu& cpu_;
  Memory& memory_;
  uint64_t ticks_delivered_ = 0;
};

}  // namespace pc
