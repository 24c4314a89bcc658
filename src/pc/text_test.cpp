#include "pc/text.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Text, TrimsOnlySpaces) {
  struct Case {
    std::string text, left, right, both;
  } cases[] = {
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"ab", "ab", "ab", "ab"},
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},  // tabs are not blanks
      {std::string(" \0a\0 ", 5), std::string("\0a\0 ", 4), std::string(" \0a\0", 4), std::string("\0a\0", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimmedLeft(c.text), c.left) << '"' << c.text << '"';
    EXPECT_EQ(TrimmedRight(c.text), c.right) << '"' << c.text << '"';
    EXPECT_EQ(Trimmed(c.text), c.both) << '"' << c.text << '"';
  }
  // Other blanks on request: the NUL bytes some boards leave in record fields.
  EXPECT_EQ(TrimmedRight(std::string("JOHN \0\0 ", 8), std::string(" \0", 2)), "JOHN");
  // Tabs and spaces, as a text file's lines are trimmed.
  EXPECT_EQ(TrimmedLeft(" \t a\t ", " \t"), "a\t ");
  EXPECT_EQ(Trimmed(" \t a \tb\t ", " \t"), "a \tb");
  EXPECT_EQ(Trimmed("\t \t", " \t"), "");
}

TEST(Text, CapitalsOfAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("door.sys 1a-z{}"), "DOOR.SYS 1A-Z{}");
  EXPECT_EQ(UpperCase("`az{@AZ["), "`AZ{@AZ[");
  EXPECT_EQ(UpperCase("\x81\x82\xA4"), "\x81\x82\xA4");  // accented CP437 letters stay
}

TEST(Text, FitCutsOrPads) {
  EXPECT_EQ(Fit("JOHN", 6), "JOHN  ");
  EXPECT_EQ(Fit("JOHN SMITH", 4), "JOHN");
  EXPECT_EQ(Fit("JOHN", 4), "JOHN");
  EXPECT_EQ(Fit("", 3), "   ");
  EXPECT_EQ(Fit("JOHN", 0), "");
}

}  // namespace
}  // namespace pc
