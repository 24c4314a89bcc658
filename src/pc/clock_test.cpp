/*
 * Checks the conversion between timer ticks and time of day, second by second where rounding could
 * shift one. ManualClock is set and advanced by hand, so exact values can be expected. HostClock
 * is given no time, so only the shape of its date and the range of its tick are checked.
 */
#include "pc/clock.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(ManualClock, ShowsTheSecondItWasSetTo) {
  for (double s : {0.0, 1.0, 59.0, 3600.0, 86398.0, 86399.0}) {
    ManualClock clock(s);
    EXPECT_EQ(clock.WholeSeconds(), static_cast<int>(s)) << s;
  }
}

TEST(ManualClock, TicksAreTheEighteenPointTwoHertzClock) {
  ManualClock clock(0);
  clock.Advance(18);
  EXPECT_EQ(clock.WholeSeconds(), 0);
  clock.Advance(1);
  EXPECT_EQ(clock.WholeSeconds(), 1);
  EXPECT_NEAR(clock.SecondsSinceMidnight(), 19 / kTicksPerSecond, 1e-9);
}

TEST(ManualClock, WrapsAtMidnight) {
  ManualClock clock(86399.0);
  // One second takes more than 18 ticks but fewer than 19, so 19 ticks carry 23:59:59 past
  // midnight.
  clock.Advance(19);
  EXPECT_EQ(clock.WholeSeconds(), 0);
  EXPECT_EQ(clock.TimeText(), "00:00:00");
}

TEST(ManualClock, TimeText) {
  ManualClock clock(13 * 3600 + 5 * 60 + 9);
  EXPECT_EQ(clock.TimeText(), "13:05:09");
}

TEST(FirstTickOfSecond, IsTheTickOnWhichTheClockFirstShowsTheSecond) {
  for (int second = 0; second < 86400; ++second) {
    uint32_t tick = FirstTickOfSecond(second);
    ASSERT_EQ(TickWholeSeconds(tick), second);
    // Adding kTicksPerDay before taking 1 away keeps the unsigned value from wrapping at tick 0;
    // second 0 then expects 86399.
    ASSERT_EQ(TickWholeSeconds((tick + kTicksPerDay - 1) % kTicksPerDay), (second + 86399) % 86400);
  }
}

TEST(TicksBetween, CountsOnPastMidnight) {
  EXPECT_EQ(TicksBetween(10, 25), 15u);
  EXPECT_EQ(TicksBetween(kTicksPerDay - 5, 3), 8u);
  EXPECT_EQ(TicksBetween(7, 7), 0u);
}

TEST(HostClock, DateIsMonthDayYear) {
  HostClock clock;
  std::string date = clock.Date();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  EXPECT_LT(clock.TickOfDay(), kTicksPerDay);
}

}  // namespace
}  // namespace pc
