// How a call ended: each way of ending notes its reason and the minutes left
// then, and the first cause counts.

#include <gtest/gtest.h>

#include <functional>

#include "door/door.h"
#include "harness.h"
#include "pc/keyboard.h"

namespace door {
namespace {

using testing_support::TestBbs;

/// Gives the caller of a call prepared by PrepareRemoteCall `minutes` in all.
void LeaveMinutes(Door& d, float minutes) {
  // LogoffMinute is a point on the machine's clock and not a duration, so the minutes are added to
  // the current minute.
  d.ctx().LogoffMinute = static_cast<float>(d.machine().clock().WholeSeconds() / 60) + minutes;
}

// One way of ending a call, with the reason and the minutes that the door must have noted when it
// ended.
struct EndingCase {
  const char* what;
  std::function<void(TestBbs&)> arrange;  // before the door runs
  std::function<void(Door&)> run;
  EndReason reason;
  float minutes_left;
};

// Runs each ending on a board of its own and then looks at what NoteEnding stored. The last two
// cases have a second cause arrive while the first is being handled, and the first must stand.
TEST(EndDoor, NotesHowTheCallEnded) {
  // Waits for an answer, so that a lost carrier, a sysop key or a time limit ends the call from
  // inside the question.
  auto ask = [](Door& d) { d.AskCaller("Answer: ", 0, 12); };
  auto local = [ask](Door& d) {
    testing_support::PrepareLocalCall(d, "JOHN SMITH", 60);
    ask(d);
  };
  auto remote = [ask](Door& d) {
    testing_support::PrepareRemoteCall(d);
    ask(d);
  };
  auto nothing = [](TestBbs&) {};
  // The minutes left are those at the first cause. Sixty minutes less five without a key give 55,
  // while a hang-up or F8 at the question leaves all 60.
  const EndingCase cases[] = {
      {"the game ends the call", nothing,
       [](Door& d) {
         testing_support::PrepareLocalCall(d, "JOHN SMITH", 60);
         d.EndDoor();
       },
       EndReason::kLeft, 60},
      {"the caller hangs up", [](TestBbs& bbs) { bbs.AttachCaller(1).DropCarrierWhenReceived("Answer: "); }, remote,
       EndReason::kCarrierLost, 60},
      {"nothing typed for five minutes", nothing, local, EndReason::kKeyboardTime, 55},
      {"the sysop's F8", [](TestBbs& bbs) { bbs.WhenKeys("Answer:", {pc::ExtendedKey(pc::scan::kF8)}); }, local,
       EndReason::kSysop, 60},
      {"the time runs out", nothing,
       [ask](Door& d) {
         // Two minutes run out before the five-minute keyboard limit, so the reason is kTimeUp and
         // not kKeyboardTime.
         testing_support::PrepareLocalCall(d, "JOHN SMITH", 2);
         ask(d);
       },
       EndReason::kTimeUp, 0},
      // The caller is gone by the time he would read that his time is up.
      {"the time runs out, then the caller hangs up",
       [](TestBbs& bbs) { bbs.AttachCaller(1).DropCarrierWhenReceived("Sorry, but your time", true); },
       [ask](Door& d) {
         testing_support::PrepareRemoteCall(d);
         // This replaces the log-off time of the prepared call, so it must come after
         // PrepareRemoteCall.
         LeaveMinutes(d, 2);
         ask(d);
       },
       EndReason::kTimeUp, 0},
      {"F8, then the caller hangs up at its message",
       [](TestBbs& bbs) {
         // The carrier drops only once the sysop's message is being sent, when kSysop is already
         // noted; kCarrierLost must not replace it.
         bbs.AttachCaller(1).DropCarrierWhenReceived("Sysop requested", true);
         bbs.WhenKeys("Answer:", {pc::ExtendedKey(pc::scan::kF8)});
       },
       remote, EndReason::kSysop, 60},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // EndedBy is set once and then kept, so each case needs a new door.
    TestBbs bbs;
    c.arrange(bbs);
    EXPECT_EQ(bbs.RunDoor(c.run), 0);
    EXPECT_EQ(bbs.door().EndedBy, c.reason);
    EXPECT_EQ(bbs.door().MinutesLeftAtEnd, c.minutes_left);
  }
}

// Goes through start-up with a configuration and a drop file on disk, unlike the prepared calls
// above. kCannotPlay has to be noted before EndDoor runs, because EndDoor notes kLeft when no
// reason is set.
TEST(EndDoor, AGameWithoutQuestionsEndsAsOneThatCannotBePlayed) {
  TestBbs bbs;
  bbs.WriteConfig();
  bbs.WriteLocalDoorSys("JOHN SMITH", 60);
  bbs.When("Press Enter To Start Playing", "\r");
  EXPECT_EQ(bbs.RunGame(), 0);
  EXPECT_TRUE(bbs.Saw("Is Missing Or Cannot Be Read!"));
  EXPECT_EQ(bbs.door().EndedBy, EndReason::kCannotPlay);
}

}  // namespace
}  // namespace door
