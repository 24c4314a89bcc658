/*
 * Drives the output methods on a door prepared for a local call and reads the result off the
 * emulated screen. Text mostly goes in through Show or ShowText, which set the colour, apply a
 * pending centring column and write. ShowText takes its text and colour by reference, so several
 * tests look at the variables afterwards as well as at the screen cells. PendingColumn and
 * BlinkNext act on the next text shown and are then reset to 0.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace door {
namespace {

using testing_support::PrepareLocalCall;
using testing_support::TestBbs;

class OutputTest : public ::testing::Test {
 protected:
  /// Runs the body on a door prepared for a local call.
  int Run(const std::function<void(Door&)>& body) {
    return bbs.RunDoor([&](Door& d) {
      PrepareLocalCall(d);
      // Leaves the cursor at row 1, column 1, where the tests' row and column numbers start
      // counting.
      d.ClearScreens();
      body(d);
    });
  }
  // GoogleTest builds a new fixture for each test, so no screen content or door state carries
  // over.
  TestBbs bbs;
  pc::Screen& screen() { return bbs.screen(); }
};

TEST_F(OutputTest, CentredTextStartsAtTheComputedColumnAndKeepsItsSpaces) {
  // Length 21 gives floor(59 / 2) = 29, so 28 spaces go in front of the text from column 1. Length
  // 79 gives 0 and 90 gives -5; neither leaves a positive pad, so the text starts at column 1.
  struct Case {
    size_t length;
    int column;
  } cases[] = {{40, 20}, {20, 30}, {21, 29}, {79, 1}, {80, 1}, {90, 1}};
  for (const Case& c : cases) {
    TestBbs local;
    local.RunDoor([&](Door& d) {
      PrepareLocalCall(d);
      d.ClearScreens();
      std::string text = "  " + std::string(c.length, 'x') + " ";
      d.CentreNext(text);
      EXPECT_EQ(text.size(), c.length);
      d.Show(text, 0, 1, 15);
      EXPECT_EQ(local.screen().At(1, c.column).ch, 'x') << c.length;
      if (c.column > 1) {
        EXPECT_EQ(local.screen().At(1, c.column - 1).ch, ' ');
      }
      EXPECT_EQ(d.PendingColumn, 0);
    });
  }
}

// The first call inserts 19 spaces into the variable itself and clears PendingColumn. The second
// call adds no padding, yet lines up because those spaces are still there.
TEST_F(OutputTest, ShowingTheSameVariableTwiceLinesUpBothCopies) {
  Run([&](Door& d) {
    std::string dots(40, '.');
    d.CentreNext(dots);
    float white = 15;
    d.ShowText(dots, 0, 1, white);
    d.ShowText(dots, 0, 1, white);
    EXPECT_EQ(dots, std::string(19, ' ') + std::string(40, '.'));
    EXPECT_EQ(screen().RowText(1), screen().RowText(2));
  });
}

TEST_F(OutputTest, BlinkingTextBlinksLocallyThenLeavesColourFifteen) {
  Run([&](Door& d) {
    d.BlinkNext = 1;
    std::string text = "Good Luck";
    float green = 10;
    d.ShowText(text, 0, 0, green);
    EXPECT_EQ(screen().At(1, 1).fg, 10 + 16);
    // The reset is appended after the local write, so it shows up in the variable but not on the
    // screen.
    EXPECT_EQ(text, "Good Luck\x1B[0m");  // the reset stays in the variable
    EXPECT_EQ(d.BlinkNext, 0);
    EXPECT_EQ(screen().foreground(), 15);
  });
}

TEST_F(OutputTest, PlainTextCallerGetsNoResetAppended) {
  Run([&](Door& d) {
    d.ctx().GraphicsMode = 0;
    d.BlinkNext = 1;
    std::string text = "x";
    float c = 10;
    d.ShowText(text, 0, 0, c);
    EXPECT_EQ(text, "x");
  });
}

TEST_F(OutputTest, ColourZeroIsShownAsSevenAndStoredBack) {
  Run([&](Door& d) {
    std::string text = "grey";
    float colour = 0;
    d.ShowText(text, 0, 0, colour);
    EXPECT_EQ(colour, 7);
    EXPECT_EQ(screen().At(1, 1).fg, 7);
  });
}

// The PC and ANSI orders differ: blue is 1 here but 34 there, red 4 but 31. Colours from 8 up
// repeat the lower eight with bold added.
TEST_F(OutputTest, ColourTableMapsPcColoursToAnsi) {
  Run([&](Door& d) {
    const auto& t = d.ctx().ColourTable;
    EXPECT_EQ(t[0], "\x1B[0;30m");
    EXPECT_EQ(t[1], "\x1B[0;34m");
    EXPECT_EQ(t[4], "\x1B[0;31m");
    EXPECT_EQ(t[6], "\x1B[0;33m");
    EXPECT_EQ(t[8], "\x1B[0;1;30m");
    EXPECT_EQ(t[12], "\x1B[0;1;31m");
    EXPECT_EQ(t[15], "\x1B[0;1;37m");
    EXPECT_EQ(d.ctx().EscBlink, "\x1B[5m");
    EXPECT_EQ(d.ctx().EscReset, "\x1B[0m");
  });
}

TEST_F(OutputTest, BlankLinesAndRubOut) {
  Run([&](Door& d) {
    d.BlankLines(0);
    EXPECT_EQ(screen().Row(), 1);
    d.BlankLines(2);
    EXPECT_EQ(screen().Row(), 3);
    d.RubOutLine();  // column 1: nothing to do
    // The text ends without a new line, because RubOutLine erases from the cursor back to column 1
    // of the current row only.
    d.Show("Opps.........  You Missed It!", 0, 0, 12);
    d.RubOutLine();
    EXPECT_EQ(screen().Column(), 1);
    EXPECT_EQ(screen().RowTrimmed(3), "");
  });
}

TEST_F(OutputTest, TrimTextRemovesOnlySpaces) {
  std::string text = "  \tword\t  ";
  Door::TrimText(text);
  EXPECT_EQ(text, "\tword\t");
  std::string blank = "    ";
  Door::TrimText(blank);
  EXPECT_EQ(blank, "");
}

TEST_F(OutputTest, ClearScreensClearsTheTextAreaAndDrawsTheStatusLine) {
  Run([&](Door& d) {
    d.Show("something", 0, 1, 15);
    d.ClearScreens();
    EXPECT_EQ(screen().RowTrimmed(1), "");
    EXPECT_NE(screen().RowText(24).find("JOHN SMITH"), std::string::npos);
    EXPECT_EQ(screen().Row(), 1);
    EXPECT_EQ(screen().Column(), 1);
  });
}

TEST_F(OutputTest, LocalCallNeverTouchesThePort) {
  // The driver's ports are unwired here: any driver call on the line paths
  // would report an error; a local call must not make one.
  EXPECT_EQ(Run([&](Door& d) {
              d.Show("text", 1, 1, 12);
              d.SendBell();
              EXPECT_EQ(d.CarrierPresent(), 1);
            }),
            0);
}

}  // namespace
}  // namespace door
