/*
 * Checks the status line and the time warnings by reading the emulated screen after the door has
 * run. The layout tests set context fields, call DrawStatusLine and compare cells, colours, cursor
 * and scroll band. The warning tests either let the clock run while text is shown, since each
 * ShowText checks the time, or hand minutes straight to WarnTimeLeft. In both, LastWarning decides
 * whether a warning appears again.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace door {
namespace {

using testing_support::PrepareLocalCall;
using testing_support::TestBbs;

/// Expects `text` at row/column with the given colours, cell by cell.
void ExpectCells(const pc::Screen& s, int row, int column, const std::string& text, int fg, int bg) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto& cell = s.At(row, column + static_cast<int>(i));
    EXPECT_EQ(cell.ch, static_cast<uint8_t>(text[i])) << "row " << row << " column " << column + i;
    EXPECT_EQ(cell.fg, fg) << "row " << row << " column " << column + i;
    EXPECT_EQ(cell.bg, bg) << "row " << row << " column " << column + i;
  }
}

TEST(StatusLine, LayoutCellByCell) {
  // The clock starts at 13:07, which the last field of row 25 must show; the start time is set to
  // 13:05 so the two cannot be confused.
  TestBbs bbs(13 * 3600 + 7 * 60);
  bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d, "JOHN SMITH", 54);
    d.ctx().DoorStartTime = "13:05";
    d.ctx().PageBellOn = -1;
    d.ctx().CallerAlarmOn = -1;
    d.ctx().SysopNextFlag = -1;
    d.DrawStatusLine();
  });
  const pc::Screen& s = bbs.screen();
  ExpectCells(s, 24, 1, "1 ", 14, 4);
  std::string row24 = " (Local) JOHN SMITH";
  // The field runs from column 3 to 39, so text and padding together make 37 cells.
  row24 += std::string(39 - 2 - row24.size(), ' ');
  ExpectCells(s, 24, 3, row24, 0, 7);
  ExpectCells(s, 24, 40, "(BA) ", 0, 7);
  ExpectCells(s, 24, 45, "(GR)" + std::string(11, ' '), 0, 7);
  // NumberText puts a space before the 54, hence two after the colon. The 15 characters and 4
  // spaces fill columns 60 to 78.
  ExpectCells(s, 24, 60, "Timeleft :  54 " + std::string(4, ' '), 0, 7);
  ExpectCells(s, 25, 1, " Gravimondel 3.2", 1, 7);
  // 15 spaces, 17 characters and 19 spaces fill the 51 cells from column 17 to 67.
  ExpectCells(s, 25, 17, std::string(15, ' ') + "Lorvo Trivia 1.4b" + std::string(19, ' '), 0, 7);
  ExpectCells(s, 25, 68, "13:05", 0, 7);
  ExpectCells(s, 25, 73, "N", 23, 0);
  ExpectCells(s, 25, 74, "13:07", 0, 7);
  // The fields stop at column 78, so the last two columns keep their default cells.
  for (int row : {24, 25})
    for (int column : {79, 80}) EXPECT_EQ(s.At(row, column), pc::Screen::Cell{}) << row << "," << column;
}

TEST(StatusLine, FieldVariants) {
  struct Case {
    float share, graphics, exit_flag;
    int32_t speed;
    std::string node_cells, graphics_text, flag_cell;
  } cases[] = {
      {1, 0, -1, 2400, "1 ", "(NGR)", "X"},
      {0, 2, 0, 1, "  ", "()", " "},
  };
  for (const Case& c : cases) {
    TestBbs bbs;
    bbs.RunDoor([&](Door& d) {
      PrepareLocalCall(d);
      d.ctx().ShareLoaded = c.share;
      d.ctx().GraphicsMode = c.graphics;
      d.ctx().ExitToDosFlag = c.exit_flag;
      d.ctx().SysopNextFlag = -1;  // X wins when both are on
      // DrawStatusLine writes to the local screen only, so here the speed changes just the label.
      d.ctx().ConnectSpeed = c.speed;
      d.DrawStatusLine();
    });
    const pc::Screen& s = bbs.screen();
    EXPECT_EQ(s.RowText(24).substr(0, 2), c.node_cells);
    EXPECT_EQ(s.At(24, 1).bg, c.share == 1 ? 4 : 7);
    std::string speed = c.speed == 1 ? "Local" : std::to_string(c.speed);
    EXPECT_EQ(s.RowText(24).substr(2, speed.size() + 4), " (" + speed + ") ");
    EXPECT_EQ(s.RowText(24).substr(44, c.graphics_text.size()), c.graphics_text);
    EXPECT_EQ(s.RowText(24).substr(39, 2), "()");
    // SysopNextFlag is on in both cases, so a case without the exit flag shows N rather than a
    // blank.
    EXPECT_EQ(s.RowText(25).substr(72, 1), c.flag_cell == " " ? "N" : c.flag_cell);
  }
}

TEST(StatusLine, RestoresTheCursorAndLeavesColourFifteen) {
  TestBbs bbs;
  bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d);
    d.machine().screen().Locate(7, 33);
    d.DrawStatusLine();
    EXPECT_EQ(d.machine().screen().Row(), 7);
    EXPECT_EQ(d.machine().screen().Column(), 33);
    // Opens the band to the whole screen and puts the cursor on a status row. Drawing must then
    // bring it up to row 23, keep column 5 and close the band again.
    d.machine().screen().SetScrollBand(1, 25);
    d.machine().screen().Locate(25, 5);
    d.DrawStatusLine();
    EXPECT_EQ(d.machine().screen().Row(), 23);
    EXPECT_EQ(d.machine().screen().Column(), 5);
    EXPECT_EQ(d.machine().screen().foreground(), 15);
    EXPECT_EQ(d.machine().screen().band_bottom(), 23);
  });
}

/// How often a text stands on the screen.
int Count(const pc::Screen& s, const std::string& needle) {
  std::string all = s.Dump();
  int n = 0;
  // Goes on one character after each hit, so overlapping matches would count too.
  for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
  return n;
}

TEST(TimeWarnings, FiveThreeOneThenTimeUpEachOnce) {
  TestBbs bbs(10 * 3600);
  int status = bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d, "JOHN SMITH", 6);
    for (int i = 0; i < 8; ++i) {
      d.Show("tick", 0, 1, 7);
      // Moves the clock on by a minute. The extra tick makes up for the fraction the cast may
      // drop, so no pass falls short of the next minute.
      bbs.clock.Advance(static_cast<uint32_t>(60 * pc::kTicksPerSecond) + 1);
    }
  });
  EXPECT_EQ(status, 0);
  const pc::Screen& s = bbs.screen();
  EXPECT_EQ(Count(s, "You have 5 minutes remaining."), 1);
  EXPECT_EQ(Count(s, "You have 3 minutes remaining."), 1);
  EXPECT_EQ(Count(s, "You have 1 minute remaining."), 1);
  EXPECT_EQ(Count(s, "Sorry, but your time is up!"), 1);
  // ShowText writes to the screen before it checks the time, so the seventh text still appears at
  // 0 minutes; the door then ends and the eighth pass never comes.
  EXPECT_EQ(Count(s, "tick"), 7);  // minutes 6 to 0: the seventh text meets the time-up
}

TEST(TimeWarnings, GivenAgainOnlyWhenAnotherCameBetween) {
  TestBbs bbs;
  bbs.RunDoor([&](Door& d) {
    // Show also checks the call's real minutes inside each warning, so the prepared call must have
    // time left that matches no threshold.
    PrepareLocalCall(d);
    d.WarnTimeLeft(5);
    d.WarnTimeLeft(10);
    d.WarnTimeLeft(5);  // up from 5 and down again: no second warning
    // LastWarning goes from 5 to 3 here, which is what lets the next 5 through; the 10 before it
    // matched no threshold and left LastWarning alone.
    d.WarnTimeLeft(3);
    d.WarnTimeLeft(5);  // minutes added after the 3: the 5 comes again
    EXPECT_EQ(d.LastWarning, 5);
  });
  EXPECT_EQ(Count(bbs.screen(), "You have 5 minutes remaining."), 2);
  EXPECT_EQ(Count(bbs.screen(), "You have 3 minutes remaining."), 1);
}

}  // namespace
}  // namespace door
