/*
 * Moves each request from a rising line into irr_, on Acknowledge() into isr_, and out again at an
 * end-of-interrupt command. The mask only hides requests from NextRequest(); they stay latched
 * meanwhile.
 */
#include "pc/pic.h"

namespace pc {

void Pic::SetLine(int irq, bool high) {
  uint8_t bit = static_cast<uint8_t>(1u << irq);
  bool was_high = lines_ & bit;
  if (high) {
    lines_ |= bit;
    if (!was_high) irr_ |= bit;
  } else {
    lines_ &= static_cast<uint8_t>(~bit);
    irr_ &= static_cast<uint8_t>(~bit);
  }
}

int Pic::NextRequest() const {
  for (int irq = 0; irq < 8; ++irq) {
    uint8_t bit = static_cast<uint8_t>(1u << irq);
    // Tested before the request bit, so an IRQ in service holds back its own next request too.
    if (isr_ & bit) return -1;  // a request of equal or lower priority waits
    if ((irr_ & bit) && !(imr_ & bit)) return irq;
  }
  return -1;
}

void Pic::Acknowledge(int irq) {
  uint8_t bit = static_cast<uint8_t>(1u << irq);
  irr_ &= static_cast<uint8_t>(~bit);
  isr_ |= bit;
}

uint8_t Pic::In(uint16_t port) {
  if (port == kMaskPort) return imr_;
  return read_isr_ ? isr_ : irr_;  // IRR unless OCW3 asked for ISR
}

void Pic::Out(uint16_t port, uint8_t value) {
  if (port == kMaskPort) {
    imr_ = value;
    return;
  }
  if (value == kNonSpecificEoi) {
    ++eoi_count_;
    // The lowest number in service has the highest priority: 0x11 becomes 0x10.
    for (int irq = 0; irq < 8; ++irq) {
      uint8_t bit = static_cast<uint8_t>(1u << irq);
      if (isr_ & bit) {
        isr_ &= static_cast<uint8_t>(~bit);
        return;
      }
    }
    return;
  }
  // The low three bits name the level: 0x64 ends IRQ 4.
  if ((value & 0xF8) == kSpecificEoi) {
    ++eoi_count_;
    isr_ &= static_cast<uint8_t>(~(1u << (value & 7)));
    return;
  }
  if (value == kReadIrr || value == kReadIsr) read_isr_ = value == kReadIsr;
}

}  // namespace pc
