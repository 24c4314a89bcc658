// A whole call run as the program runs it: memory running out at any moment
// ends the call in order, the drop file written back once or left whole.

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "door/door.h"
#include "game/trivia.h"
#include "harness.h"
#include "pc/dos_files.h"
#include "pc/text_reader.h"

namespace {

using testing_support::TestBbs;

/// Line `n` (from 1) of a text file.
std::string LineOf(const std::string& text, int n) {
  pc::TextReader reader(text);
  std::string line;
  for (int i = 0; i < n; ++i) line = reader.ReadLine();
  return line;
}

/// The game's visit run as main() runs it; returns the exit status.
int RunCallAsMainDoes(TestBbs& bbs) {
  int status = -1;
  bbs.RunDoor([&](door::Door& d) {
    game::Trivia trivia(d);
    status = d.RunCall([&] { trivia.RunTrivia(); });
  });
  return status;
}

/// Throws std::bad_alloc on the first Idle() at which the screen shows `text`.
void RunOutOfMemoryAt(TestBbs& bbs, const std::string& text) {
  auto thrown = std::make_shared<bool>(false);
  bbs.OnIdle([&bbs, text, thrown] {
    if (*thrown || !bbs.screen().Contains(text)) return;
    *thrown = true;
    throw std::bad_alloc();
  });
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs.WriteConfig();
    bbs.UseShippedQuestions();
  }
  TestBbs bbs;
};

TEST_F(OutOfMemory, InTheVisitTheCallEndsInOrderAndTheDropFileGoesBack) {
  bbs.AttachCaller(1);
  bbs.WriteRemoteDoorSys("JOHN SMITH", 1, 2400, "GR", 60);
  const std::string player = game::PlayerRecordBytes("JOHN SMITH") + game::PlayerRecordBytes("11-01-2026") +
                             game::PlayerRecordBytes(" 30");
  bbs.Write("JOHTH.DAT", player);
  RunOutOfMemoryAt(bbs, "Press Enter To Start Playing");
  EXPECT_EQ(RunCallAsMainDoes(bbs), 0);
  EXPECT_TRUE(bbs.caller().received().find("Thanks For Playing Lorvo Trivia") != std::string::npos);
  // Written back in the lines' own form: 9999 seconds became the minutes'.
  EXPECT_EQ(LineOf(bbs.Read("DOOR.SYS"), 19), "60");
  EXPECT_EQ(LineOf(bbs.Read("DOOR.SYS"), 18), "3600");
  EXPECT_EQ(bbs.door().faults(), std::vector<std::string>{"Out of memory: the call was ended!"});
  EXPECT_EQ(bbs.door().EndedBy, door::EndReason::kOutOfMemory) << "its own reason in the end-of-call line, not left";
  EXPECT_EQ(bbs.Read("JOHTH.DAT"), player);
}

TEST_F(OutOfMemory, BeforeTheCallHasStartedNothingIsWrittenBack) {
  bbs.WriteLocalDoorSys("JOHN SMITH", 60);
  const std::string drop = bbs.Read("DOOR.SYS");
  int status = -1;
  bbs.RunDoor([&](door::Door& d) { status = d.RunCall([] { throw std::bad_alloc(); }); });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(bbs.screen().Contains("Out of memory!"));
  EXPECT_EQ(bbs.Read("DOOR.SYS"), drop);
}

TEST_F(OutOfMemory, InTheEndingItIsNotBegunAgain) {
  // The closing lines wait on a slow line, and memory runs out there: the
  // ending stops, the drop file as the BBS wrote it, and the status says why.
  bbs.AttachCaller(1).SetPace(8);
  bbs.WriteRemoteDoorSys("JOHN SMITH", 1, 2400, "GR", 60);
  const std::string drop = bbs.Read("DOOR.SYS");
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("This Is Question Number", "5\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
  RunOutOfMemoryAt(bbs, "Thanks For Playing Lorvo Trivia");
  EXPECT_EQ(RunCallAsMainDoes(bbs), door::kOutOfMemoryStatus);
  EXPECT_EQ(bbs.Read("DOOR.SYS"), drop);
  EXPECT_EQ(bbs.caller().received().find("Out of memory"), std::string::npos);
}

}  // namespace
