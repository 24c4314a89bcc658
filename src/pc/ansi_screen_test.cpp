/*
 * Draws short ANSI strings on a screen with the door's band and checks what its cells and rows
 * then hold. One table covers the drawing, one cell for each case; the other tests cover scrolling
 * and wrapping, the choice of sequences that are shown, and the plain text left without them.
 * Expected colours are the PC's numbers, not the ANSI ones in the strings.
 */
#include "pc/ansi_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

/// A screen with the door's band: rows 1 to 23 scroll, 24 and 25 are the status line's.
Screen DoorScreen() {
  Screen screen;
  screen.SetScrollBand(1, 23);
  return screen;
}

TEST(AnsiScreen, DrawsTheSequencesArtUses) {
  struct Case {
    const char* name;
    std::string bytes;
    int row, column;  // where a cell is looked at
    char ch;
    int fg, bg;
  };
  // The four moves add up from 10;10: row 10 - 2 + 3 = 11, column 10 + 4 - 1 = 13. The lone ESC
  // stands in a literal of its own because the A after it is a hex digit and would be read into
  // the escape.
  const Case cases[] = {
      {"text in the reset colours", "Hi", 1, 1, 'H', 7, 0},
      {"bold red on blue", "\x1B[1;31;44mX", 1, 1, 'X', 12, 1},
      {"blink and then not", "\x1B[5;32mA\x1B[25mB", 1, 2, 'B', 2, 0},
      {"blink", "\x1B[5;32mA", 1, 1, 'A', 2 + 16, 0},
      {"reverse", "\x1B[0;33;40;7mR", 1, 1, 'R', 0, 6},
      {"reset", "\x1B[1;36m\x1B[0mZ", 1, 1, 'Z', 7, 0},
      {"cursor position", "\x1B[5;10HP", 5, 10, 'P', 7, 0},
      {"cursor position with f, no numbers", "abc\x1B[fQ", 1, 1, 'Q', 7, 0},
      {"up, down, forward, back", "\x1B[10;10H\x1B[2A\x1B[3B\x1B[4C\x1B[D*", 11, 13, '*', 7, 0},
      {"the rows below the band are the status line's", "\x1B[25;1HS", 23, 1, 'S', 7, 0},
      {"forward stops at column 80", "\x1B[200C#", 1, 80, '#', 7, 0},
      {"save and restore", "\x1B[3;4H\x1B[s\x1B[9;9H\x1B[uU", 3, 4, 'U', 7, 0},
      {"CR and LF: down a row, the column kept", "ab\ncd\r\nef", 2, 3, 'c', 7, 0},
      {"a tab", "a\tT", 1, 9, 'T', 7, 0},
      {"backspace", "ab\bB", 1, 2, 'B', 7, 0},
      {"a clear in the set background", "junk\x1B[44m\x1B[2J", 1, 1, ' ', 7, 1},
      {"erase to the end of the line", "abcdef\x1B[1;3H\x1B[K", 1, 4, ' ', 7, 0},
      {"erase to the start of the line", "abcdef\x1B[1;3H\x1B[1K", 1, 4, 'd', 7, 0},
      {"erase below", "top\r\nmid\r\nend\x1B[2;2H\x1B[J", 3, 1, ' ', 7, 0},
      {"a 256-colour is passed over", "\x1B[31m\x1B[38;5;208mO", 1, 1, 'O', 4, 0},
      {"a scrolling region is passed over", "\x1B[5;10rX", 1, 1, 'X', 7, 0},
      {"a lone ESC and a cut-off sequence show nothing",
       "\x1B"
       "A\x1B[1;3",
       1, 1, 'A', 7, 0},
      {"control glyphs are written", "\x01\x02", 1, 2, '\x02', 7, 0},
  };
  for (const Case& c : cases) {
    Screen screen = DoorScreen();
    AnsiScreen(screen).Write(c.bytes);
    const Screen::Cell& cell = screen.At(c.row, c.column);
    EXPECT_EQ(cell.ch, static_cast<uint8_t>(c.ch)) << c.name << "\n" << screen.Dump();
    EXPECT_EQ(cell.fg, c.fg) << c.name;
    EXPECT_EQ(cell.bg, c.bg) << c.name;
  }
}

TEST(AnsiScreen, ArtScrollsWithinTheBandAndWrapsAtColumn80) {
  Screen screen = DoorScreen();
  // The status text goes straight to the screen, below the band, to show that scrolling leaves it
  // alone; the cursor must then go back to 1, 1 for the art.
  screen.Locate(24, 1);
  screen.Write("status");
  screen.Locate(1, 1);
  std::string art;
  for (int i = 1; i <= 30; ++i) art += "line " + std::to_string(i) + "\r\n";
  AnsiScreen(screen).Write(art + std::string(81, '='));
  EXPECT_EQ(screen.RowTrimmed(21), "line 30");
  EXPECT_EQ(screen.RowTrimmed(22), std::string(80, '='));
  EXPECT_EQ(screen.RowTrimmed(23), "=");
  EXPECT_EQ(screen.RowTrimmed(24), "status");
}

TEST(AnsiScreen, ShowsTheSequencesItDrawsAndNoOthers) {
  std::vector<std::string> shown, not_shown;
  ForEachAnsiPiece(
      "\x1B[0m\x1B[1;31m\x1B[2J\x1B[K\x1B[12;40H\x1B[3C\x1B[s\x1B[u\x1B[?25l\x1B[?7h\x1B[=7h"
      "\x1B[38;5;208m\x1B[90m\x1B[4m\x1B[5;10r\x1B[?7l\x1B[3J\x1B[1;2;3H\x1B[2:3m\x1B[ q",
      [&](const AnsiPiece& piece) { (ScreenShows(piece) ? shown : not_shown).emplace_back(piece.bytes.substr(1)); });
  EXPECT_EQ(shown, (std::vector<std::string>{"[0m", "[1;31m", "[2J", "[K", "[12;40H", "[3C", "[s", "[u", "[?25l",
                                             "[?7h", "[=7h"}));
  // Among these, [1;2;3H has a number too many, [2:3m a colon and [ q a space in its parameters.
  EXPECT_EQ(not_shown, (std::vector<std::string>{"[38;5;208m", "[90m", "[4m", "[5;10r", "[?7l", "[3J", "[1;2;3H",
                                                 "[2:3m", "[ q"}));
}

TEST(AnsiScreen, WithoutSequencesLeavesTheTextAndTheLineEnds) {
  // The move ESC [10C leaves no blanks behind, the lone ESC goes but its X stays, and the cut-off
  // end is dropped.
  EXPECT_EQ(WithoutSequences("\x1B[2J\x1B[1;31mRed\x1B[0m text\r\n\x1B[10Cend\x1B"
                             "X\x1B[1"),
            "Red text\r\nendX");
}

}  // namespace
}  // namespace pc
