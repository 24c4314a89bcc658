// The built door with its console on a pty whose size storms through every
// value a terminal can report, SIGWINCH after each: the visit plays on to
// its end.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "built_door.h"

namespace {

using testing_support::Board;
using testing_support::Call;
using testing_support::CallEndLine;
using testing_support::Caller;
using testing_support::DoorOptions;
using testing_support::LineKind;
using testing_support::PtyConsole;

TEST(TerminalSize, AStormOfSizesKeepsTheDoorPlaying) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  PtyConsole console;
  DoorOptions options;
  options.local = console.device();
  options.env = PtyConsole::Environment();
  Call call(board, LineKind::kSocket, 0, options);
  ASSERT_TRUE(call.door && call.caller);
  Caller& caller = *call.caller;
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing")) << call.door->Stderr();

  // Nothing, the biggest, past ncurses' limits in each direction, the
  // smallest, and ordinary sizes between them.
  const std::vector<std::pair<int, int>> sizes = {{0, 0},      {65535, 65535}, {24, 80}, {32768, 80}, {25, 80},
                                                  {25, 32768}, {1, 1},         {0, 80},  {50, 132},   {1, 65535},
                                                  {65535, 1},  {25, 0},        {30, 100}};
  // Each size once, waiting for the door to paint it; then a storm faster
  // than the door repaints.
  for (auto [rows, columns] : sizes) {
    size_t before = console.Output().size();
    console.Resize(rows, columns);
    call.door->Signal(SIGWINCH);
    if (rows != 0 && columns != 0) {
      EXPECT_TRUE(console.WaitFor("", 10, before)) << rows << " x " << columns << " was not painted";
    }
  }
  for (int round = 0; round < 40; ++round) {
    for (auto [rows, columns] : sizes) {
      console.Resize(rows, columns);
      call.door->Signal(SIGWINCH);
    }
    usleep(2000);
  }
  console.Resize(25, 80);
  call.door->Signal(SIGWINCH);
  EXPECT_FALSE(call.door->PollExit()) << "the door ended in the storm: " << call.door->status();

  size_t painted = console.Output().size();
  ASSERT_TRUE(caller.Send("\r"));
  ASSERT_TRUE(caller.WaitFor("To Return To TEST BBS: ")) << call.door->Stderr();
  EXPECT_TRUE(console.WaitFor("To Return To TEST BBS:", 10, painted)) << "the console paints on";
  ASSERT_TRUE(caller.Send("5\r"));
  ASSERT_TRUE(caller.WaitFor("Press Enter To Exit"));
  ASSERT_TRUE(caller.Send("\r"));
  ASSERT_TRUE(call.door->WaitExitReading(caller, 10));
  EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
  EXPECT_EQ(CallEndLine(call.door->Stderr()), "lorvo: node 1, JANE CALLER, # minutes left: left");
}

}  // namespace
