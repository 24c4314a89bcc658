#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"
#include "line_peer.h"

namespace door {
namespace {

using testing_support::PrepareLocalCall;
using testing_support::TestBbs;

const std::string kPrompt = "Answer: ";

/// Runs AskCaller once on a prepared local call and returns the answer.
std::string Ask(TestBbs& bbs, int limit, int* status = nullptr) {
  std::string answer = "<none>";
  int rc = bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d);
    d.ClearScreens();
    d.AskCaller(kPrompt, limit, 13);
    answer = d.ctx().CallerAnswer;
  });
  if (status) *status = rc;
  return answer;
}

TEST(AskCaller, EchoesAfterThePromptAndReturnsOnEnter) {
  TestBbs bbs;
  bbs.When(kPrompt, "abc\r");
  EXPECT_EQ(Ask(bbs, 0), "abc");
  EXPECT_EQ(bbs.screen().RowTrimmed(1), kPrompt + "abc");
  EXPECT_EQ(bbs.screen().At(1, 1).fg, 13);
  EXPECT_EQ(bbs.screen().At(1, 9).fg, 15);  // the status line left colour 15
  EXPECT_EQ(bbs.screen().Row(), 2);
}

TEST(AskCaller, LengthLimitAndBackspace) {
  struct Case {
    std::string keys;
    int limit;
    std::string answer;
    std::string shown;
  } cases[] = {
      {"12\r", 1, "1", "1"},        // further characters dropped unechoed
      {"1\b2\r", 1, "2", "2"},      // BS frees the place again
      {"\r", 1, "", ""},            // Enter on an empty answer
      {"\b\bx\r", 0, "x", "x"},     // BS on an empty answer does nothing
      {"1\x7F" "2\r", 1, "2", "2"},  // DEL rubs out as BS does
      {"a\x1B\x01z\r", 0, "a\x1B\x01z", "a\x1B\x01z"},  // ESC and control characters kept
  };
  for (const Case& c : cases) {
    TestBbs bbs;
    bbs.When(kPrompt, c.keys);
    EXPECT_EQ(Ask(bbs, c.limit), c.answer);
    EXPECT_EQ(bbs.screen().RowText(1).substr(0, kPrompt.size() + c.shown.size() + 1),
              kPrompt + c.shown + " ");
  }
}

TEST(AskCaller, NoLimitTakesALongAnswer) {
  TestBbs bbs;
  std::string long_answer(150, 'q');
  bbs.When(kPrompt, long_answer + "\r");
  EXPECT_EQ(Ask(bbs, 0), long_answer);
}

TEST(AskCaller, AnAnswerWithoutALimitStopsAtItsRoom) {
  // A caller who floods a prompt that waits for Enter: what passes the
  // answer's room is dropped, as at a length limit, and Enter still ends it.
  TestBbs bbs;
  bbs.When(kPrompt, std::string(32767 + 100, 'q') + "\r");
  EXPECT_EQ(Ask(bbs, 0), std::string(32767, 'q'));
}

TEST(AskCaller, InactivityEndsTheCallAfterThreeHundredSeconds) {
  // 23:58:00 plus 300 seconds is 00:03:00 of the next day.
  TestBbs bbs(23 * 3600 + 58 * 60);
  int ended_at = -1;
  int status = -1;
  bbs.OnIdle([&] {
    if (ended_at < 0 && bbs.screen().Contains("Sorry, but your keyboard time has expired!"))
      ended_at = bbs.clock.WholeSeconds();
  });
  Ask(bbs, 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ended_at, 3 * 60);
  EXPECT_TRUE(bbs.Saw("Sorry, but your keyboard time has expired!"));
}

TEST(AskCaller, AHangUpOfTheConsoleEndsALocalCallInOrder) {
  // A local call's only line is the console: its terminal closing (EOF, EIO)
  // or SIGHUP ends the call as a lost carrier does; a caller on a line plays on.
  struct Case {
    const char* what;
    bool remote;
    void (pc::Machine::*hang_up)();
    bool ends;
  } cases[] = {
      {"local, the console's terminal closed", false, &pc::Machine::NoteConsoleHungUp, true},
      {"local, SIGHUP", false, &pc::Machine::NoteHangUp, true},
      {"a caller on a line, the console's terminal closed", true, &pc::Machine::NoteConsoleHungUp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBbs bbs;
    if (c.remote) bbs.AttachCaller(1).WhenReceived(kPrompt + "\x1B[0;1;36m", "7\r");
    bool hung_up = false;
    bbs.OnIdle([&] {
      if (hung_up || !bbs.screen().Contains(kPrompt)) return;
      (bbs.machine.*c.hang_up)();
      hung_up = true;
    });
    std::string answer = "<none>";
    int status = bbs.RunDoor([&](Door& d) {
      if (c.remote)
        testing_support::PrepareRemoteCall(d);
      else
        PrepareLocalCall(d);
      d.ClearScreens();
      d.AskCaller(kPrompt, 0, 13);
      answer = d.ctx().CallerAnswer;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bbs.door().EndedBy, c.ends ? EndReason::kConsoleHungUp : EndReason::kNone);
    EXPECT_EQ(bbs.Saw("Click!"), c.ends) << "the closing ran";
    EXPECT_EQ(answer, c.ends ? "<none>" : "7");
  }
}

TEST(AskCaller, InactivityCountsFromTheLastAcceptedCharacter) {
  TestBbs bbs(12 * 3600);
  int ended_at = -1;
  // A key at 12:02:00 restarts the count; a dropped key at 12:04:00 does not.
  bool typed_a = false, typed_b = false;
  bbs.OnIdle([&] {
    int now = bbs.clock.WholeSeconds();
    if (!typed_a && now >= 12 * 3600 + 120) {
      typed_a = true;
      bbs.Type("a");
    }
    if (!typed_b && now >= 12 * 3600 + 240) {
      typed_b = true;
      bbs.Type("b");  // over the limit of 1: dropped
    }
    if (ended_at < 0 && bbs.screen().Contains("keyboard time has expired")) ended_at = now;
  });
  Ask(bbs, 1);
  EXPECT_EQ(ended_at, 12 * 3600 + 120 + 300);
}

TEST(AskCaller, TheMessageIsInColourTwelve) {
  TestBbs bbs;
  Ask(bbs, 0);
  for (int row = 1; row <= 23; ++row) {
    std::string text = bbs.screen().RowText(row);
    size_t at = text.find("Sorry, but your keyboard");
    if (at != std::string::npos) {
      EXPECT_EQ(bbs.screen().At(row, static_cast<int>(at) + 1).fg, 12);
      return;
    }
  }
  ADD_FAILURE() << bbs.screen().Dump();
}

/// A prompt left waiting: the screen each time it changed, with the tick.
struct Waited {
  std::vector<std::pair<uint32_t, std::string>> screens;
  uint64_t waits = 0;
};

struct WaitCase {
  const char* name;
  double start;
  float minutes;
  bool remote = false;
  std::string key_when;  // a key is typed when the screen first shows this
};

Waited WaitAtAPrompt(const WaitCase& c, bool jump) {
  TestBbs bbs(c.start);
  if (jump) bbs.JumpToEvents();
  Waited out;
  bbs.Watch([&] {
    std::string screen = bbs.screen().Dump();
    if (out.screens.empty() || out.screens.back().second != screen)
      out.screens.emplace_back(bbs.clock.TickOfDay(), screen);
  });
  if (c.remote) {
    host::LinePeer& caller = bbs.AttachCaller(1);
    if (!c.key_when.empty()) caller.WhenReceived(c.key_when, "k");
  } else if (!c.key_when.empty()) {
    bbs.When(c.key_when, "k");
  }
  bbs.RunDoor([&](Door& d) {
    if (c.remote)
      testing_support::PrepareRemoteCall(d);
    else
      PrepareLocalCall(d);
    d.ctx().LogoffMinute = std::fmod(static_cast<float>(bbs.clock.WholeSeconds() / 60) + c.minutes, 1440.0f);
    d.ClearScreens();
    d.AskCaller(kPrompt, 0, 13);
  });
  out.waits = bbs.waiter.waits();
  return out;
}

TEST(AskCallerWaiting, TheClockJumpingToTheDoorsMomentsShowsWhatTickByTickShows) {
  // Each redraw of the status line, each warning and the ending come on the
  // same tick whether the door looks at every tick or sleeps until the next
  // moment at which what it checks can change.
  const WaitCase cases[] = {
      {"warnings across midnight, then time up", 23 * 3600 + 57 * 60 + 30, 5},
      // At 02:30:59.9998 the bank's single-precision minute has turned, the clock's not.
      {"the bank's minute turns a tick before the clock's", 2 * 3600 + 30 * 60 + 30, 6},
      {"inactivity, restarted by a key", 12 * 3600 + 25, 60, false, "12:03"},
      {"a caller's key at the warning", 10 * 3600 + 10, 7, true, "5 minutes remaining"},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Waited ticking = WaitAtAPrompt(c, false);
    Waited jumping = WaitAtAPrompt(c, true);
    ASSERT_GT(ticking.screens.size(), 5u);
    EXPECT_EQ(jumping.screens, ticking.screens);
    // One wait for each minute that turns, about, instead of 18 a second.
    EXPECT_LT(jumping.waits * 100, ticking.waits) << jumping.waits << " against " << ticking.waits;
  }
}

}  // namespace
}  // namespace door
