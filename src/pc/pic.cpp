#include "pc/pic.h"

namespace pc {

uint8_t Pic::In(uint16_t port) {
  if (port == kMaskPort) return imr_;
  return read_isr_ ? isr_ : irr_;  // IRR unless OCW3 asked for ISR
}

void Pic::Out(uint16_t port, uint8_t value) {
  if (port == kMaskPort) {
    imr_ = value;
    Update();
    return;
  }
  if (value == kNonSpecificEoi) {
    ++eoi_count_;
    isr_ &= static_cast<uint8_t>(isr_ - 1);  // the highest in service ends
    Update();
    return;
  }
  if ((value & 0xF8) == kSpecificEoi) {
    ++eoi_count_;
    isr_ &= static_cast<uint8_t>(~(1u << (value & 7)));
    Update();
    return;
  }
  if (value == kReadIrr || value == kReadIsr) read_isr_ = value == kReadIsr;
}

}  // namespace pc
