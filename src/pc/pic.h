#pragma once
// The master 8259 interrupt controller as the PC programs it: edge-triggered
// inputs, fixed priority (IRQ 0 highest), the mask register at 21h, the
// end-of-interrupt commands (non-specific 20h, specific 60h + level) and the
// OCW3 choice of reading IRR or ISR at 20h.
//
// Edge-triggered means a request is latched only when a line rises: a device
// that keeps its line high after its interrupt was taken raises no new one
// until the line has fallen and risen again.

#include <bit>
#include <cstdint>

#include "pc/io_device.h"

namespace pc {

class Pic : public IoDevice {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kMaskPort = 0x21;
  static constexpr uint8_t kNonSpecificEoi = 0x20;
  static constexpr uint8_t kSpecificEoi = 0x60;
  static constexpr uint8_t kReadIrr = 0x0A;
  static constexpr uint8_t kReadIsr = 0x0B;

  Pic() = default;
  // INTR may point into the PIC itself: it stays where it was made.
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;

  /// Drives an interrupt input. A rising edge latches a request; a request the
  /// CPU has not yet taken is withdrawn when its line falls again. A device
  /// drives its line after every change of its own, mostly to the level it
  /// already has: that costs nothing.
  void SetLine(int irq, bool high) {
    auto bit = static_cast<uint8_t>(1u << irq);
    if (static_cast<bool>(lines_ & bit) == high) return;
    lines_ ^= bit;
    if (!high && !(irr_ & bit)) return;  // a request already taken: nothing to withdraw
    irr_ ^= bit;
    Update();
  }

  /// The highest-priority request that is unmasked and above everything in
  /// service, or -1. It is kept, not sought.
  int NextRequest() const { return next_request_; }
  /// The 8259's INTR output, whether NextRequest() has a request, as the CPU
  /// samples it: the PIC sets `bit` in `*intr` while it asks, so that the
  /// CPU's look at every delivery point is one test of one byte.
  void ConnectIntr(uint8_t& intr, uint8_t bit) {
    intr_ = &intr;
    intr_bit_ = bit;
    Update();
  }
  /// The CPU takes a request: it moves from IRR to ISR.
  void Acknowledge(int irq) {
    auto bit = static_cast<uint8_t>(1u << irq);
    irr_ &= static_cast<uint8_t>(~bit);
    isr_ |= bit;
    Update();
  }
  /// The CPU takes the request NextRequest() gives (there is one) and
  /// learns its IRQ. Nothing asks then: no request of higher priority was
  /// unmasked, and every lower one waits for its end.
  int AcknowledgeNext() {
    int irq = next_request_;
    auto bit = static_cast<uint8_t>(1u << irq);
    irr_ &= static_cast<uint8_t>(~bit);
    isr_ |= bit;
    next_request_ = -1;
    *intr_ &= static_cast<uint8_t>(~intr_bit_);
    return irq;
  }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  uint8_t irr() const { return irr_; }
  uint8_t isr() const { return isr_; }
  uint8_t imr() const { return imr_; }
  /// Number of end-of-interrupt commands received, for tests.
  int eoi_count() const { return eoi_count_; }

 private:
  /// Works out NextRequest() again; after every change of IRR, ISR or IMR.
  void Update() {
    unsigned asking = irr_ & static_cast<uint8_t>(~imr_);
    unsigned in_service = isr_;
    // A request of equal or lower priority than the highest in service waits:
    // only the bits below the lowest in service may ask.
    if (in_service) asking &= (in_service & (0u - in_service)) - 1u;
    next_request_ = asking ? std::countr_zero(asking) : -1;
    *intr_ = static_cast<uint8_t>((*intr_ & ~intr_bit_) | (asking ? intr_bit_ : 0));
  }

  uint8_t lines_ = 0;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0xB8;  // as the BIOS leaves it: IRQ 3, 4, 5 and 7 masked
  bool read_isr_ = false;
  int eoi_count_ = 0;
  int next_request_ = -1;
  uint8_t unconnected_intr_ = 0;  // INTR before a CPU is connected: nobody samples it
  uint8_t* intr_ = &unconnected_intr_;
  uint8_t intr_bit_ = 1;
};

}  // namespace pc
