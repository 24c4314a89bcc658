// The sysop's keys on a real terminal: the built door under tmux, keys sent as
// tmux sends them, the status line read back from the pane.

#include <gtest/gtest.h>

#include "built_door.h"

namespace {

using testing_support::ReadFile;
using testing_support::SampleBbs;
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
  // The caller alarm went on: DOOR.SYS line 9 says so; the page bell is off again.
  std::string drop = ReadFile(bbs.Path("DOOR.SYS"));
  EXPECT_NE(drop.find("\r\n0\r\n-1\r\nJANE DOE\r\n"), std::string::npos) << drop;
}

}  // namespace
