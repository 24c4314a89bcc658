#pragma once
// Numbers in the PC's byte order, low byte first, as every binary record the
// door keeps or reads holds them (the player file's lengths, the bulletin's
// doubles, PCBOARD.SYS's integers and reals). Integers and IEEE reals of 1,
// 2, 4 or 8 bytes; the bytes are read and written one by one, so the host's
// own order and alignment never matter.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pc {

namespace little_endian_detail {

template <size_t N>
using Unsigned = std::conditional_t<
    N == 1, uint8_t, std::conditional_t<N == 2, uint16_t, std::conditional_t<N == 4, uint32_t, uint64_t>>>;

template <class T>
concept Packable = (std::is_integral_v<T> || std::is_floating_point_v<T>) &&
                   (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

}  // namespace little_endian_detail

/// The value whose sizeof(T) bytes stand at `offset`, low byte first. The
/// bytes must be there.
template <little_endian_detail::Packable T>
T GetLittleEndian(std::string_view bytes, size_t offset) {
  using U = little_endian_detail::Unsigned<sizeof(T)>;
  U bits = 0;
  for (size_t i = sizeof(T); i-- > 0;) bits = static_cast<U>(bits << 8 | static_cast<uint8_t>(bytes[offset + i]));
  return std::bit_cast<T>(bits);
}

/// Writes the value's sizeof(T) bytes at `offset`, low byte first, over bytes
/// that must be there.
template <little_endian_detail::Packable T>
void PutLittleEndian(std::string& bytes, size_t offset, T value) {
  using U = little_endian_detail::Unsigned<sizeof(T)>;
  U bits = std::bit_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i) {
    bytes[offset + i] = static_cast<char>(bits & 0xFF);
    bits = static_cast<U>(bits >> 8);
  }
}

}  // namespace pc
