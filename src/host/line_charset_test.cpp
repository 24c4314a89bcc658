/*
 * Checks the character set conversion in both directions against fixed byte strings, then joins
 * the two directions over the upper half of CP437. Each case starts with an empty output string,
 * and each decoding case with a new decoder, so a sequence left unfinished cannot spill into the
 * next case.
 */
#include "host/line_charset.h"

#include <gtest/gtest.h>

namespace {

TEST(LineCharset, Cp437GoesOutAsUtf8AndControlsPass) {
  struct Case {
    uint8_t cp437;
    std::string utf8;
  };
  // 7Fh is the last byte copied unchanged; from 80h up a byte goes through the Unicode table.
  const Case cases[] = {{'A', "A"},          {'\r', "\r"},         {0x1B, "\x1B"},       {0x07, "\x07"},
                        {0x7F, "\x7F"},      {0x81, "\xC3\xBC"},   {0xC9, "\xE2\x95\x94"}, {0xDB, "\xE2\x96\x88"},
                        {0xE1, "\xC3\x9F"}, {0xFF, "\xC2\xA0"}};
  for (const Case& c : cases) {
    std::string out;
    host::AppendCp437AsUtf8(c.cp437, out);
    EXPECT_EQ(out, c.utf8) << int{c.cp437};
  }
}

TEST(LineCharset, Utf8ComesBackAsCp437) {
  struct Case {
    const char* name;
    std::string utf8, cp437;
  };
  // A byte that cuts a character short is fed again: C3h waits, then 'a' yields '?' for C3h and
  // itself, giving "?a".
  const Case cases[] = {
      {"ascii", "abc\r", "abc\r"},
      {"u umlaut", "\xC3\xBC", "\x81"},
      {"double box corner", "\xE2\x95\x94", "\xC9"},
      {"beta as sharp s", "\xCE\xB2", "\xE1"},
      {"not in CP437", "\xE2\x82\xAC", "?"},
      {"an emoji", "\xF0\x9F\x98\x80", "?"},
      {"a smiley glyph is no control code", "\xE2\x98\xBA", "?"},
      {"cut short", "\xC3" "a", "?a"},
      {"stray continuation", "\x80" "b", "?b"},
      {"overlong NUL is no control code", "\xC0\x80", "??"},
      {"overlong ESC", "\xE0\x80\x9B", "???"},
      {"a surrogate", "\xED\xA0\x80" "c", "???c"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case& c : cases) {
    host::Utf8Decoder decoder;
    std::string out;
    for (char byte : c.utf8) decoder.Feed(static_cast<uint8_t>(byte), out);
    EXPECT_EQ(out, c.cp437) << c.name;
  }
}

TEST(LineCharset, EveryHighCharacterRoundTrips) {
  // The counter is an int because a uint8_t would wrap from FFh to 0 and never end the loop.
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string utf8, back;
    host::AppendCp437AsUtf8(static_cast<uint8_t>(b), utf8);
    host::Utf8Decoder decoder;
    for (char c : utf8) decoder.Feed(static_cast<uint8_t>(c), back);
    EXPECT_EQ(back, std::string(1, static_cast<char>(b))) << b;
  }
}

TEST(LineCharset, Settings) {
  EXPECT_EQ(host::ParseCharset(""), host::Charset::kCp437);
  EXPECT_EQ(host::ParseCharset("cp437"), host::Charset::kCp437);
  EXPECT_EQ(host::ParseCharset("utf8"), host::Charset::kUtf8);
  EXPECT_EQ(host::ParseCharset("latin1"), std::nullopt);
}

}  // namespace
