/*
 * Checks that numbers are laid down low byte first and read back unchanged, and that a write stays
 * within its own bytes.
 */
#include "pc/little_endian.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

// Each value beside the bytes the files hold for it.
TEST(LittleEndian, EachKindRoundTripsThroughItsFileBytes) {
  std::string bytes(8, '\0');
  PutLittleEndian<uint16_t>(bytes, 0, 0x1234);
  EXPECT_EQ(bytes.substr(0, 2), "\x34\x12");
  EXPECT_EQ(GetLittleEndian<uint16_t>(bytes, 0), 0x1234);

  PutLittleEndian<int16_t>(bytes, 0, -2);
  EXPECT_EQ(bytes.substr(0, 2), "\xFE\xFF");
  EXPECT_EQ(GetLittleEndian<int16_t>(bytes, 0), -2);

  // 1500 is 0x44BB8000 as an IEEE single, so its low byte comes first as zero; the expected string
  // needs its explicit length because a plain literal would end there.
  PutLittleEndian<float>(bytes, 0, 1500.0f);  // PCBOARD.SYS's seconds left: 25 minutes
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x80\xBB\x44", 4));
  EXPECT_EQ(GetLittleEndian<float>(bytes, 0), 1500.0f);

  PutLittleEndian<double>(bytes, 0, 120.0);  // a bulletin score
  EXPECT_EQ(bytes, std::string("\x00\x00\x00\x00\x00\x00\x5E\x40", 8));
  EXPECT_EQ(GetLittleEndian<double>(bytes, 0), 120.0);
}

TEST(LittleEndian, TouchesOnlyItsOwnBytes) {
  std::string bytes = "abcdefgh";
  // The low byte 0x34, '4', lands at offset 2.
  PutLittleEndian<uint32_t>(bytes, 2, 0x31323334);
  EXPECT_EQ(bytes, "ab4321gh");
  EXPECT_EQ(GetLittleEndian<uint8_t>(bytes, 7), 'h');
}

}  // namespace
}  // namespace pc
