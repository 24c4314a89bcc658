#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "harness.h"

namespace door {
namespace {

using testing_support::PrepareLocalCall;
using testing_support::TestBbs;

TEST(TimeBank, MinutesLeftWrapsAtMidnight) {
  struct Case {
    int minute_now;
    float logoff;
    float left;
  } cases[] = {{540, 600, 60}, {1430, 10, 20}, {601, 600, 1439}, {600, 600, 0}};
  for (const Case& c : cases) {
    TestBbs bbs(c.minute_now * 60.0);
    bbs.RunDoor([&](Door& d) {
      d.ctx().LogoffMinute = c.logoff;
      EXPECT_EQ(d.MinutesLeft(), c.left) << c.minute_now;
    });
  }
}

TEST(TimeBank, AddMinutesKeepsTheDeadlineWithinTheDay) {
  TestBbs bbs(1439 * 60.0);
  bbs.RunDoor([&](Door& d) {
    d.ctx().LogoffMinute = 1437;
    d.AddMinutes(5);
    EXPECT_EQ(d.ctx().LogoffMinute, 2);
    EXPECT_EQ(d.MinutesLeft(), 3);
    EXPECT_EQ(d.ctx().MinutesCredited, 5);
    d.ctx().LogoffMinute = 1435;
    d.AddMinutes(5);
    EXPECT_EQ(d.ctx().LogoffMinute, 0);
    EXPECT_EQ(d.ctx().MinutesCredited, 10);
  });
}

TEST(TimeBank, ADayOrMoreIsCountedFromTheStartOfTheCall) {
  struct Case {
    float allowed, credited;
    int elapsed;  // whole minutes since the start, at 23:00
    float left;
  } cases[] = {
      {9999, 0, 0, 9999},    {9999, 0, 90, 9909},   {9999, 5, 1560, 8444},  // past one and two midnights
      {1440, 0, 0, 1440},    {1440, 0, 1, 1439},    {1435, 5, 0, 1440},     {1435, 5, 1, 1439},
      {1500, 0, 100, 1400},  // below a day again: the logoff minute holds it
      {60, 0, 10, 50},       {60, 0, 61, 1439},     // a missed logoff minute reads as ever
  };
  for (const Case& c : cases) {
    const double start = 23 * 3600.0;
    TestBbs bbs(start);
    bbs.RunDoor([&](Door& d) {
      PrepareLocalCall(d, "JOHN SMITH", c.allowed);
      d.AddMinutes(c.credited);
      // The door looks at the time at least every minute while it runs.
      for (int minute = 1; minute <= c.elapsed; ++minute) {
        bbs.clock.Set(std::fmod(start + minute * 60.0, 86400.0));
        d.MinutesLeft();
      }
      EXPECT_EQ(d.MinutesLeft(), c.left) << c.allowed << " + " << c.credited << " after " << c.elapsed;
    });
  }
}

TEST(TimedPause, EndsAtTheWholeSecondAcrossMidnight) {
  struct Case {
    double start;
    float seconds;
    int ends_at;
  } cases[] = {{86398, 3, 1}, {86399, 1, 0}, {100, 0, 100}, {100.9, 2, 102}, {50, 1.5, 52}};
  for (const Case& c : cases) {
    // Tick by tick, and with the clock jumping to the moment the pause asks
    // for: it ends on the first tick of that second either way, and the
    // jumping clock gets there in one wait.
    for (bool jump : {false, true}) {
      SCOPED_TRACE(std::to_string(c.start) + (jump ? ", jumping" : ", tick by tick"));
      TestBbs bbs(c.start);
      if (jump) bbs.JumpToEvents();
      bbs.RunDoor([&](Door& d) {
        PrepareLocalCall(d);
        d.TimedPause(c.seconds);
        EXPECT_EQ(bbs.clock.WholeSeconds(), c.ends_at);
        EXPECT_EQ(bbs.clock.TickOfDay(), pc::FirstTickOfSecond(c.ends_at));
      });
      if (jump) {
        EXPECT_EQ(bbs.waiter.waits(), c.seconds > 0 ? 1u : 0u);
      }
    }
  }
}

TEST(RandomBetween, NeverYieldsItsUpperBound) {
  TestBbs bbs;
  bbs.RunDoor([&](Door& d) {
    int low = 1000, high = -1;
    for (int i = 0; i < 20000; ++i) {
      bbs.clock.Advance(1);
      int v = static_cast<int>(d.RandomBetween(1, 200));
      low = std::min(low, v);
      high = std::max(high, v);
      int c = static_cast<int>(d.RandomBetween(1, 15));
      ASSERT_GE(c, 1);
      ASSERT_LE(c, 14);
    }
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 199);
    // Within one clock tick the seed, and so the pick, is the same.
    EXPECT_EQ(d.RandomBetween(1, 200), d.RandomBetween(1, 200));
  });
}

TEST(FileTest, DirectoriesHiddenFilesWildcardsAndMissingPaths) {
  TestBbs bbs;
  mkdir(bbs.Path("NODE1").c_str(), 0755);
  bbs.Write(".secret", "x");
  bbs.Write("JOHTH.DAT", "x");
  struct Case {
    const char* name;
    float exists;
    const char* utility;
  } cases[] = {
      {"NODE1", -1, "Y"},
      {".SECRET", -1, "Y"},
      {"JOH*.DAT", -1, "Y"},
      {"johth.dat", -1, "Y"},
      {"NOBODY.DAT", 0, "N"},
      {"*.WIN", 0, "N"},
      {"NOWHERE\\JOHTH.DAT", -1, "Y"},  // DOS cannot search the path: counted as present
  };
  bbs.RunDoor([&](Door& d) {
    for (const Case& c : cases) {
      EXPECT_EQ(d.FileExists(c.name), c.exists) << c.name;
      d.ctx().UtilityOp = "exists";
      d.ctx().UtilityArg = c.name;
      d.ctx().UtilityResult = "?";
      d.DoorUtility();
      EXPECT_EQ(d.ctx().UtilityOp, "EXISTS");
      EXPECT_EQ(d.ctx().UtilityResult, c.utility) << c.name;
    }
    d.ctx().UtilityOp = "LIST";
    d.ctx().UtilityResult = "?";
    d.DoorUtility();
    EXPECT_EQ(d.ctx().UtilityResult, "?");
  });
}

}  // namespace
}  // namespace door
