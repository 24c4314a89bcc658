/*
 * Writes of every width come down to single bytes through Write8, so they may straddle pages;
 * strings are read back through Read8.
 */
#include "pc/memory.h"

namespace pc {

void Memory::Write8(uint32_t linear, uint8_t value) {
  linear &= kSize - 1;
  auto& page = pages_[linear / kPageSize];
  if (!page) {
    // An absent page already reads as zero, so clearing untouched memory allocates nothing.
    if (value == 0) return;
    page = std::make_unique<Page>();
    page->fill(0);
  }
  (*page)[linear % kPageSize] = value;
}

void Memory::Write16(uint32_t linear, uint16_t value) {
  Write8(linear, static_cast<uint8_t>(value & 0xFF));
  // Write8 wraps each address: a word at 0xFFFFF puts its high byte at 0.
  Write8(linear + 1, static_cast<uint8_t>(value >> 8));
}

void Memory::Write32(uint32_t linear, uint32_t value) {
  Write16(linear, static_cast<uint16_t>(value & 0xFFFF));
  Write16(linear + 2, static_cast<uint16_t>(value >> 16));
}

void Memory::WriteBytes(uint32_t linear, std::string_view bytes) {
  for (char c : bytes) Write8(linear++, static_cast<uint8_t>(c));
}

std::string Memory::ReadAsciiz(uint32_t linear, size_t max_length) const {
  std::string out;
  for (size_t i = 0; i < max_length; ++i, ++linear) {
    uint8_t c = Read8(linear);
    // Without a terminator, the text ends at max_length bytes.
    if (c == 0) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace pc
