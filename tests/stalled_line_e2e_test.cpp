// The built door with a caller whose line stops taking output: no other node
// waits on him (no file stays locked while the door waits), and the door ends
// on its own a minute after the line last took a byte, with the drop file
// written back. On a fast clock: the minute passes in six seconds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "built_door.h"

namespace {

using testing_support::Board;
using testing_support::BulletinBytes;
using testing_support::Call;
using testing_support::DoorOptions;
using testing_support::FileLocked;
using testing_support::LineKind;
using testing_support::Seed;
using testing_support::kBulletin;
using testing_support::kPlayerFile;

TEST(StalledLine, TheDoorLetsGoOfTheFilesAndEndsAMinuteLater) {
  Board board;
  Seed seed = testing_support::SeedReturningPlayer(board);
  board.Write("LORVO.DAT", testing_support::LongQuestions());
  DoorOptions options;
  // Ten times fast: the minute passes in six seconds, well after the checks below.
  options.clock_rate = 10;
  Call call(board, LineKind::kSocket, 4096, options);
  ASSERT_TRUE(call.door && call.caller);

  // The caller types ahead and then reads nothing: the long question's
  // showings fill every buffer, and the door's output waits for the line.
  testing_support::SkipsAhead(*call.caller);
  ASSERT_FALSE(call.door->PollExit()) << call.door->Stderr();
  EXPECT_FALSE(FileLocked(board.Path(kPlayerFile)));
  EXPECT_FALSE(FileLocked(board.Path(kBulletin)));
  ASSERT_TRUE(call.door->WaitExit(60)) << "a hang guard; the minute itself is the fast clock's";
  // Ended as a lost carrier, not by the five-minute inactivity limit.
  EXPECT_EQ(testing_support::CallEndLine(call.door->Stderr()), "lorvo: node 1, JANE CALLER, # minutes left: carrier lost");
  EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
  EXPECT_NE(board.DropFileLine(18), "9999");  // written back as after a hang-up
  // The start's post went in before the listing; nothing else changed.
  EXPECT_EQ(board.Read(kPlayerFile), seed.player);
  EXPECT_EQ(testing_support::MaskRecentDates(board.Read(kBulletin)),
            testing_support::MaskRecentDates(std::string(seed.bulletin).replace(
                43, 43, BulletinBytes("JANE CALLER", 120, testing_support::Today()))));
}

}  // namespace
