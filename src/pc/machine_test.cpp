/*
 * Checks how Machine::Idle() picks the tick it sleeps to and what it delivers on waking. Each test
 * sets a manual clock, may ask for moments with WakeAt(), and then reads what the recording waiter
 * was handed. As that waiter jumps the clock forward, no real time passes.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "test_waiter.h"

namespace pc {
namespace {

/// Keeps what each wait was asked for and moves the clock as a test waiter
/// that jumps would.
class RecordingWaiter : public testing_support::TestWaiter {
 public:
  explicit RecordingWaiter(ManualClock& clock) : TestWaiter(clock) { JumpToEvents(); }
  void Wait(const std::vector<HostPart*>& parts, uint32_t until, bool look_only) override {
    asked.emplace_back(until, look_only);
    TestWaiter::Wait(parts, until, look_only);
  }
  // One entry for each wait: the tick to sleep to, and whether it was only to look.
  std::vector<std::pair<uint32_t, bool>> asked;
};

struct Bench {
  explicit Bench(double seconds) : clock(seconds), waiter(clock), machine(clock, waiter, "/") {}
  // The order matters: the waiter holds on to the clock and the machine to both, so they must be
  // built first and destroyed last.
  ManualClock clock;
  RecordingWaiter waiter;
  Machine machine;
};

TEST(MachineIdle, SleepsUntilTheEarliestMomentAskedOrElseTheNextWholeSecond) {
  Bench b(100.5);
  uint32_t now = b.clock.TickOfDay();
  b.machine.Idle();  // nothing asked: the next whole second
  b.machine.WakeAt(now + 200);
  b.machine.WakeAt(now + 90);
  b.machine.WakeAt(now + 150);
  b.machine.Idle();
  b.machine.Idle();  // used up by the wait before
  ASSERT_EQ(b.waiter.asked.size(), 3u);
  EXPECT_EQ(b.waiter.asked[0], std::make_pair(FirstTickOfSecond(101), false));
  EXPECT_EQ(b.waiter.asked[1], std::make_pair(now + 90, false));
  // The second wait left the clock at now + 90, so the default is counted from there.
  EXPECT_EQ(b.waiter.asked[2].first, FirstTickOfSecond(TickWholeSeconds(now + 90) + 1));
}

// About nine ticks of the day remain, so tick 5 is some fourteen away and tick 2 some eleven;
// comparing bare tick numbers would wrongly pick 2.
TEST(MachineIdle, AMomentPastMidnightComesAfterTheDaysLastTicks) {
  Bench b(86399.5);
  uint32_t now = b.clock.TickOfDay();
  b.machine.WakeAt(5);        // in the next day
  b.machine.WakeAt(now + 3);  // still today, and sooner
  b.machine.WakeAt(2);
  b.machine.Idle();
  EXPECT_EQ(b.waiter.asked.at(0).first, now + 3);
}

TEST(MachineIdle, AMomentThatCameDuringThePassIsDueAtOnce) {
  Bench b(500);
  uint32_t now = b.clock.TickOfDay();
  b.machine.WakeAt(now + 2);
  b.clock.Advance(5);  // the pass took long
  b.machine.Idle();
  // Five ticks have gone of the two wanted, so none are left and the wait is for the present tick.
  EXPECT_EQ(b.waiter.asked.at(0).first, now + 5);
}

TEST(MachineIdle, EveryTickOfALongSleepIsDelivered) {
  Bench b(600);
  int hooked = 0;
  // The BIOS timer interrupt calls vector 1Ch once a tick, so the hook counts the ticks delivered;
  // a minute's roughly 1,092 stay below the hour's cap.
  b.machine.cpu().WriteVector(0x1C, b.machine.cpu().AddHandler("hook", [&](Regs&) { ++hooked; }));
  uint32_t minute_on = FirstTickOfSecond(660);
  b.machine.WakeAt(minute_on);
  uint32_t from = b.clock.TickOfDay();
  b.machine.Idle();
  EXPECT_EQ(b.clock.TickOfDay(), minute_on);
  EXPECT_EQ(hooked, static_cast<int>(minute_on - from));
  EXPECT_EQ(b.machine.memory().Read32(Bios::kTickCount), minute_on);
}

}  // namespace
}  // namespace pc
