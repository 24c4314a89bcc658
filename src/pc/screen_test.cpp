/*
 * Drives a fresh Screen through its public calls and reads back cells, cursor and row texts to
 * check writing, wrapping, scrolling and clearing.
 */
#include "pc/screen.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Screen, WritesAtTheCursorInTheCurrentColour) {
  Screen s;
  s.Locate(3, 10);
  s.SetColour(12 + 16, 1);
  s.Write("Hi");
  EXPECT_EQ(s.At(3, 10).ch, 'H');
  EXPECT_EQ(s.At(3, 11).fg, 28);
  EXPECT_EQ(s.At(3, 11).bg, 1);
  EXPECT_EQ(s.Column(), 12);
}

TEST(Screen, ControlCharactersAreGlyphsNotCommands) {
  Screen s;
  // The length 7 counts ESC, three printable characters, CR, LF and BEL; each takes one cell, so
  // the cursor ends in column 8.
  s.Write(std::string("\x1B[2J\r\n\a", 7));
  EXPECT_EQ(s.At(1, 1).ch, 0x1B);
  EXPECT_EQ(s.At(1, 5).ch, '\r');
  EXPECT_EQ(s.Row(), 1);
  EXPECT_EQ(s.Column(), 8);
}

TEST(Screen, ColumnEightyWrapsToTheNextRow) {
  Screen s;
  s.Write(std::string(79, 'a'));
  EXPECT_EQ(s.Column(), 80);
  s.Write("b");
  EXPECT_EQ(s.At(1, 80).ch, 'b');
  EXPECT_EQ(s.Row(), 2);
  EXPECT_EQ(s.Column(), 1);
}

TEST(Screen, ScrollsOnlyTheBand) {
  Screen s;
  s.Locate(25, 1);
  s.Write("status");
  // The cursor, left on row 25, is now outside the band and moves to row 1.
  s.SetScrollBand(1, 23);
  s.Locate(1, 1);
  s.Write("top");
  s.Locate(23, 1);
  s.Write("bottom");
  s.NewLine();
  EXPECT_EQ(s.Row(), 23);
  EXPECT_EQ(s.RowTrimmed(22), "bottom");
  EXPECT_EQ(s.RowTrimmed(23), "");
  EXPECT_EQ(s.RowTrimmed(25), "status");
  // Row 1 held this text until the scroll copied row 2 over it.
  EXPECT_FALSE(s.Contains("top"));
}

TEST(Screen, ClearTextAreaLeavesRowsOutsideTheBand) {
  Screen s;
  s.Locate(24, 1);
  s.Write("keep");
  s.SetScrollBand(1, 23);
  s.Locate(5, 5);
  s.Write("gone");
  s.ClearTextArea();
  EXPECT_FALSE(s.Contains("gone"));
  EXPECT_TRUE(s.Contains("keep"));
  EXPECT_EQ(s.Row(), 1);
  EXPECT_EQ(s.Column(), 1);
}

}  // namespace
}  // namespace pc
