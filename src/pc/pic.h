#pragma once
// The master 8259 interrupt controller as the PC programs it: edge-triggered
// inputs, fixed priority (IRQ 0 highest), the mask register at 21h and the
// non-specific end-of-interrupt command at 20h.

#include <cstdint>

#include "pc/cpu.h"

namespace pc {

class Pic : public IoDevice {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kMaskPort = 0x21;
  static constexpr uint8_t kNonSpecificEoi = 0x20;

  /// Drives an interrupt input. A rising edge latches a request; a request the
  /// CPU has not yet taken is withdrawn when its line falls again.
  void SetLine(int irq, bool high);

  /// The highest-priority request that is unmasked and above everything in
  /// service, or -1.
  int NextRequest() const;
  /// The CPU takes the request: it moves from IRR to ISR.
  void Acknowledge(int irq);

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  uint8_t irr() const { return irr_; }
  uint8_t isr() const { return isr_; }
  uint8_t imr() const { return imr_; }
  /// Number of end-of-interrupt commands received, for tests.
  int eoi_count() const { return eoi_count_; }

 private:
  uint8_t lines_ = 0;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0xB8;  // as the BIOS leaves it: IRQ 3, 4, 5 and 7 masked
  int eoi_count_ = 0;
};

}  // namespace pc
