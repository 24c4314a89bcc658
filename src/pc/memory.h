#pragma once
// The PC's real-mode memory: one megabyte addressed as segment:offset.
// Pages are allocated on first write, so a machine costs only what it touches.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

/// A real-mode far address.
struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
  /// The 20-bit linear address this far pointer names.
  uint32_t Linear() const { return ((uint32_t{segment} << 4) + offset) & 0xFFFFF; }
};

class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;

  uint8_t Read8(uint32_t linear) const {
    linear &= kSize - 1;
    const Page* page = pages_[linear / kPageSize].get();
    return page ? (*page)[linear % kPageSize] : 0;
  }
  void Write8(uint32_t linear, uint8_t value);
  /// Every hardware interrupt reads its vector: inline, one page look-up
  /// unless the word straddles two pages.
  uint16_t Read16(uint32_t linear) const {
    linear &= kSize - 1;
    if (linear % kPageSize == kPageSize - 1) return static_cast<uint16_t>(Read8(linear) | (Read8(linear + 1) << 8));
    const Page* page = pages_[linear / kPageSize].get();
    if (!page) return 0;
    return static_cast<uint16_t>((*page)[linear % kPageSize] | ((*page)[linear % kPageSize + 1] << 8));
  }
  void Write16(uint32_t linear, uint16_t value);
  uint32_t Read32(uint32_t linear) const {
    linear &= kSize - 1;
    if (linear % kPageSize > kPageSize - 4) return Read16(linear) | (uint32_t{Read16(linear + 2)} << 16);
    const Page* page = pages_[linear / kPageSize].get();
    if (!page) return 0;
    const uint8_t* at = page->data() + linear % kPageSize;
    return at[0] | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
  }
  void Write32(uint32_t linear, uint32_t value);

  void WriteBytes(uint32_t linear, std::string_view bytes);
  /// Reads a NUL-terminated string (an ASCIIZ text), at most max_length bytes.
  std::string ReadAsciiz(uint32_t linear, size_t max_length = 128) const;

 private:
  static constexpr uint32_t kPageSize = 4096;
  using Page = std::array<uint8_t, kPageSize>;
  std::array<std::unique_ptr<Page>, kSize / kPageSize> pages_;
};

}  // namespace pc
