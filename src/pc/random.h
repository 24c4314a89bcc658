#pragma once
// The pseudo-random generator: a 24-bit linear congruential generator of the
// kind BASIC interpreters used, reseeded from a real number.

#include <cstdint>
#include <cstring>

namespace pc {

class Random {
 public:
  /// Seeds from a real number (the time of day): equal seeds give equal draws.
  void Seed(double seed) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    // Fold all bits of the double into the 24-bit state.
    uint32_t folded = static_cast<uint32_t>(bits ^ (bits >> 24) ^ (bits >> 48));
    state_ = (folded ^ (folded >> 8)) & 0xFFFFFF;
  }
  /// A draw uniform in [0, 1).
  double Next() {
    state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
    return state_ / 16777216.0;
  }

 private:
  uint32_t state_ = 0x50000;
};

}  // namespace pc
