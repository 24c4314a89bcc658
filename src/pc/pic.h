#pragma once
// The master 8259 interrupt controller as the PC programs it: edge-triggered
// inputs, fixed priority (IRQ 0 highest), the mask register at 21h, the
// end-of-interrupt commands (non-specific 20h, specific 60h + level) and the
// OCW3 choice of reading IRR or ISR at 20h.
//
// Edge-triggered means a request is latched only when a line rises: a device
// that keeps its line high after its interrupt was taken raises no new one
// until the line has fallen and risen again.

#include <cstdint>

#include "pc/cpu.h"

namespace pc {

class Pic : public IoDevice {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kMaskPort = 0x21;
  static constexpr uint8_t kNonSpecificEoi = 0x20;
  static constexpr uint8_t kSpecificEoi = 0x60;
  static constexpr uint8_t kReadIrr = 0x0A;
  static constexpr uint8_t kReadIsr = 0x0B;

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
  bool read_isr_ = false;
  int eoi_count_ = 0;
};

}  // namespace pc
