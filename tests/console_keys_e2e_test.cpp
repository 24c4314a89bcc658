// The sysop's keys on a real terminal: the built door under tmux, keys sent as
// tmux sends them, the status line read back from the pane.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "built_door.h"

namespace {

using testing_support::CallEndLine;
using testing_support::ReadFile;
using testing_support::SampleBbs;
using testing_support::TextLines;
using testing_support::TmuxDoor;

TEST(ConsoleKeys, FlagKeysShowOnTheStatusLineAndF8EndsTheCall) {
  SampleBbs bbs;
  TmuxDoor door(bbs);
  ASSERT_TRUE(door.WaitFor("Press Enter To Start Playing", 30)) << door.Screen();
  EXPECT_EQ(door.Row(24).substr(39, 4), "()  ");

  door.Keys("F4");
  ASSERT_TRUE(door.WaitFor("(B)", 5)) << door.Screen();
  EXPECT_EQ(door.Row(24).substr(39, 3), "(B)");
  door.Keys("F4");
  ASSERT_TRUE(door.WaitFor("()   (GR)", 5)) << door.Screen();

  door.Keys("F7");
  ASSERT_TRUE(door.WaitFor("(A)", 5)) << door.Screen();
  door.Keys("M-x");  // tmux sends Alt as an ESC prefix
  EXPECT_TRUE(door.WaitForCell(25, 73, 'X')) << door.Screen();
  door.Keys("M-n");
  EXPECT_TRUE(door.WaitForCell(25, 73, 'N')) << door.Screen();
  door.Keys("M-n");
  EXPECT_TRUE(door.WaitForCell(25, 73, ' ')) << door.Screen();

  door.Keys("F8");
  ASSERT_TRUE(door.WaitFor("LORVO-EXIT=0", 10)) << door.Screen();
  std::string screen = door.Screen();
  EXPECT_NE(screen.find("Sysop requested you return to PCBoard."), std::string::npos) << "the last screen, shown again";
  EXPECT_EQ(CallEndLine(screen), "lorvo: node 1, JANE DOE, # minutes left: sysop");
  // The caller alarm went on: DOOR.SYS line 9 says so; the page bell is off again.
  std::string drop = ReadFile(bbs.Path("DOOR.SYS"));
  EXPECT_NE(drop.find("\r\n0\r\n-1\r\nJANE DOE\r\n"), std::string::npos) << drop;
}

// ^\ and ^Z once killed and stopped the door; now, as ^V, they are keys that
// reach the answer. ^C ends the call in order, and after the end the terminal
// shows the last screen again (tmux has an alternate screen) and how the call ended.
TEST(ConsoleKeys, ControlKeysReachTheAnswerAndCtrlCEndsTheCallInOrder) {
  SampleBbs bbs;
  TmuxDoor door(bbs, "LANG=C.UTF-8");
  ASSERT_TRUE(door.WaitFor("Press Enter To Start Playing", 30)) << door.Screen();

  door.Keys("'C-\\' C-z C-v");
  ASSERT_TRUE(door.WaitFor("Lorvo Trivia!\u221f\u2192\u25ac", 5)) << door.Screen();  // their PC glyphs
  EXPECT_FALSE(door.Ended());

  door.Keys("C-c");
  ASSERT_TRUE(door.WaitFor("LORVO-EXIT=0", 10)) << door.Screen();
  std::string screen = door.Screen();
  EXPECT_NE(screen.find("Lorvo Trivia!\u221f\u2192\u25acThanks For Playing"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nRETURNING TO Lorvo Sample BBS\n"), std::string::npos) << screen;
  EXPECT_EQ(CallEndLine(screen), "lorvo: node 1, JANE DOE, # minutes left: ^C at the console") << screen;
  EXPECT_NE(screen.find(" left: ^C at the console\nLORVO-EXIT=0\n"), std::string::npos) << "the terminal's modes are back";
  // The drop file went back, with the seconds and minutes left as numbers.
  std::vector<std::string> drop = TextLines(ReadFile(bbs.Path("DOOR.SYS")));
  ASSERT_EQ(drop.size(), 30u);
  EXPECT_GT(std::stoi(drop[18]), 50);
  EXPECT_EQ(std::stoi(drop[17]), 60 * std::stoi(drop[18]));
}

/// How often the text shows in the pane's rows now in sight.
size_t TimesInSight(const TmuxDoor& door, const std::string& text) {
  size_t count = 0;
  std::string screen = door.Screen();
  for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++count;
  return count;
}

TEST(ConsoleKeys, AfterTheEndTheClosingLinesStayInSightOnce) {
  // With tmux's alternate screen on, the door's screen is wiped at the end and
  // shown again; with it off, the door's screen would stay beside the copy.
  for (const char* alternate : {"on", "off"}) {
    SCOPED_TRACE(std::string("alternate screen ") + alternate);
    SampleBbs bbs;
    TmuxDoor door(bbs.path(), "", "DOORCONF.CFG", std::string("set -g alternate-screen ") + alternate);
    ASSERT_TRUE(door.WaitFor("Press Enter To Start Playing", 30)) << door.Screen();
    door.Keys("Enter");
    ASSERT_TRUE(door.WaitFor("To Return To Lorvo Sample BBS", 10)) << door.Screen();
    door.Keys("5 Enter");
    ASSERT_TRUE(door.WaitFor("Press Enter To Exit", 10)) << door.Screen();
    door.Keys("Enter");
    ASSERT_TRUE(door.WaitFor("LORVO-EXIT=0", 10)) << door.Screen();
    EXPECT_EQ(TimesInSight(door, "Thanks For Playing Lorvo Trivia"), 1u) << door.Screen();
    EXPECT_EQ(TimesInSight(door, "RETURNING TO Lorvo Sample BBS"), 1u) << door.Screen();
    EXPECT_EQ(CallEndLine(door.Screen()), "lorvo: node 1, JANE DOE, # minutes left: left");
  }
}

}  // namespace
