/*
 * Checks the code page from four sides: chosen bytes against their glyph and look-alike, all 256
 * bytes for control characters, the way back from glyph to byte, and whole strings as a terminal
 * gets them.
 */
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace pc {
namespace {

TEST(Cp437, KeyGlyphs) {
  struct {
    uint8_t byte;
    char32_t glyph;
    char ascii;
  } const cases[] = {
      {0x00, U' ', ' '}, {0x01, U'☺', 'o'}, {0x1B, U'←', '<'}, {0x7F, U'⌂', '^'},
      {0x41, U'A', 'A'}, {0x82, U'é', 'e'}, {0xB0, U'░', '.'}, {0xB1, U'▒', ':'},
      {0xB3, U'│', '|'}, {0xC4, U'─', '-'}, {0xC9, U'╔', '+'}, {0xCD, U'═', '='},
      {0xDB, U'█', '#'}, {0xDC, U'▄', '#'}, {0xDF, U'▀', '#'}, {0xE1, U'ß', 'B'},
      {0xFE, U'■', '#'}, {0xFF, U'\u00A0', ' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << int(c.byte);
  }
}

TEST(Cp437, NoByteShowsAsAControlCharacter) {
  std::set<char32_t> glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << byte;
    char ascii = Cp437ToAscii(static_cast<uint8_t>(byte));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << byte;
    // Bytes 0x00 and 0x20 show the same blank, so 0x00 is left out and the count covers 0x01-0xFF;
    // two equal glyphs there would leave the way back without a single answer.
    if (byte != 0) glyphs.insert(glyph);
  }
  EXPECT_EQ(glyphs.size(), 255u) << "every byte but 0x00 has a glyph of its own";
}

TEST(Cp437, UnicodeMapsBackToTheByte) {
  for (int byte = 1; byte < 256; ++byte)
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte) << byte;
  EXPECT_EQ(UnicodeToCp437(U'\r'), '\r');
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  // U+20AC falls between two entries of the sorted table, so the search stops at a neighbour that
  // differs; the next two lie past the last entry.
  EXPECT_EQ(UnicodeToCp437(U'€'), '?');
  EXPECT_EQ(UnicodeToCp437(U'😀'), '?');
  EXPECT_EQ(UnicodeToCp437(0x110000), '?');
}

TEST(Cp437, DisplayTextHasNoControls) {
  EXPECT_EQ(Cp437ToDisplay("\x1b[2J\xb1", true), "←[2J▒");
  EXPECT_EQ(Cp437ToDisplay("\x1b[2J\xb1\x07", false), "<[2J:.");
}

}  // namespace
}  // namespace pc
