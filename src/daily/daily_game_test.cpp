// Whole visits of the daily challenge in-process, on the manual clock.

#include "daily/daily_game.h"

#include <gtest/gtest.h>

#include "game_support.h"
#include "harness.h"

namespace {

using daily::Attempt;
using daily::DailySettings;
using daily::MonthFile;
using testing_support::TestBbs;

constexpr daily::Month kNovember{2026, 11};

DailySettings Settings() {
  DailySettings s;
  s.questions = 5;
  s.key = "test key";
  s.zone = "UTC";
  s.new_records = 64;
  return s;
}

/// A board whose caller is on COM1 at `speed`, thirty questions, each keyed 2.
void SetUpBoard(TestBbs& bbs, int speed, const std::string& graphics = "GR") {
  bbs.WriteConfig();
  bbs.WriteRemoteDoorSys("JOHN SMITH", 1, speed, graphics);
  bbs.Write("LORVO.DAT", game_test::QuestionFileText(1, 30));
}

int RunDaily(TestBbs& bbs, const DailySettings& settings = Settings()) {
  return bbs.RunDoor([&](door::Door& d) { daily::DailyGame(d, settings).Run(); });
}

/// The caller answers `answers` questions with `reply` at once, each as soon
/// as its prompt has arrived, and goes on to the end.
void AnswerAtOnce(host::LinePeer& caller, int answers, const std::string& reply = "2") {
  caller.WhenReceived("Press Enter To Go On!", "\r");
  caller.WhenReceived("Press Enter To Start Today's Challenge!", "\r");
  for (int i = 0; i < answers; ++i) {
    caller.WhenReceived("Your Choice: ", reply + "\r");
    caller.WhenReceived("Press Enter ", "\r");
  }
  caller.WhenReceived("Press Enter To See More!", "\r");
  caller.WhenReceived("Press Enter To See More!", "\r");
  caller.WhenReceived("Press Enter To Exit Lorvo Trivia!", "\r");
}

std::optional<daily::PlayerMonth> Result(TestBbs& bbs, daily::Month month = kNovember) {
  pc::DosFiles files(bbs.dir.path());
  return MonthFile(files, month, 64).Find("JOHN SMITH");
}

TEST(DailyGame, ACallerAt300BitsASecondLosesNoPointsToTheLine) {
  // Each question's screen takes the line some 15 seconds of the 20 allowed;
  // the clock starts once it has gone, so every answer given at once scores
  // the whole speed bonus.
  for (int speed : {300, 38400}) {
    TestBbs bbs;
    SetUpBoard(bbs, speed);
    host::LinePeer& caller = bbs.AttachCaller(1);
    caller.ModelSpeed(bbs.clock, speed);
    AnswerAtOnce(caller, 5);
    EXPECT_EQ(RunDaily(bbs), 0) << speed << ": " << caller.PendingSteps();
    std::optional<daily::PlayerMonth> result = Result(bbs);
    ASSERT_TRUE(result) << speed;
    EXPECT_EQ(result->On(30).score, 5 * 20) << speed;
    EXPECT_EQ(result->On(30).attempt, Attempt::kFinished) << speed;
    EXPECT_NE(caller.received().find("+20 Points: 10 For The Answer, 10 For Speed"), std::string::npos) << speed;
  }
}

TEST(DailyGame, TheCountGoesDownInPlaceOnAnAnsiCallerAndANoticeTellsAPlainOne) {
  for (const std::string graphics : {"GR", "NG"}) {
    TestBbs bbs;
    SetUpBoard(bbs, 38400, graphics);
    host::LinePeer& caller = bbs.AttachCaller(1);
    AnswerAtOnce(caller, 0);
    caller.WhenReceived("Your Choice: ", "");  // no answer: the time runs out
    caller.WhenReceived("Sorry, Your Time Is Up!", "");
    caller.DropCarrierWhenReceived("Press Enter For The Next Question!");
    bbs.JumpToEvents();
    uint64_t idles = bbs.machine.idle_count();
    RunDaily(bbs);
    const std::string& got = caller.received();
    SCOPED_TRACE(graphics);
    if (graphics == "GR") {
      // Rewritten in place, once a second: save the cursor, to the line's start, the count, back.
      for (const char* count : {"[19]", "[10]", "[ 1]"})
        EXPECT_NE(got.find(std::string("\x1B[s\r") + "\x1B[0;1;33m" + count + "\x1B[u"), std::string::npos) << count;
      EXPECT_EQ(got.find("You Have 20 Seconds To Answer!"), std::string::npos);
    } else {
      EXPECT_NE(got.find("You Have 20 Seconds To Answer!"), std::string::npos);
      EXPECT_EQ(got.find("\x1B"), std::string::npos);
    }
    EXPECT_NE(got.find("Sorry, Your Time Is Up!"), std::string::npos);
    // Waking about once a second, not at every tick: the 20 seconds are not 364 ticks of waits.
    EXPECT_LT(bbs.machine.idle_count() - idles, 200u);
    std::optional<daily::PlayerMonth> result = Result(bbs);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->On(30).score, 0);
  }
}

TEST(DailyGame, AHangUpMidGameUsesTheAttemptAndKeepsTheScoreSoFar) {
  TestBbs bbs;
  SetUpBoard(bbs, 38400);
  host::LinePeer& caller = bbs.AttachCaller(1);
  caller.WhenReceived("Press Enter To Go On!", "\r");
  caller.WhenReceived("Press Enter To Start Today's Challenge!", "\r");
  for (const char* reply : {"2", "1", "2"}) {  // right, wrong, right
    caller.WhenReceived("Your Choice: ", std::string(reply) + "\r");
    caller.WhenReceived("For The Next Question!", "\r");
  }
  caller.DropCarrierWhenReceived("Question 4 Of 5");
  bbs.JumpToEvents();
  RunDaily(bbs);
  EXPECT_TRUE(bbs.Saw("Carrier Dropped..."));
  std::optional<daily::PlayerMonth> result = Result(bbs);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->On(30).attempt, Attempt::kStarted);
  EXPECT_EQ(result->On(30).score, 40);

  // The next entry, on any node, shows the result and the boards, and no question.
  TestBbs again;
  SetUpBoard(again, 38400);
  again.Write(daily::MonthFileName(kNovember), bbs.Read(daily::MonthFileName(kNovember)));
  host::LinePeer& back = again.AttachCaller(1);
  back.WhenReceived("Press Enter To See Today's Boards!", "\r");
  back.WhenReceived("Press Enter To See More!", "\r");
  back.WhenReceived("Press Enter To See More!", "\r");
  back.WhenReceived("Press Enter To Exit Lorvo Trivia!", "\r");
  again.JumpToEvents();
  EXPECT_EQ(RunDaily(again), 0) << back.PendingSteps();
  EXPECT_TRUE(again.Saw("You Have Played Today's Challenge, JOHN SMITH!"));
  EXPECT_TRUE(again.Saw("Your Score So Far Today Is 40."));
  EXPECT_TRUE(again.Saw("JOHN SMITH                   40"));
  EXPECT_EQ(back.received().find("Question 1 Of"), std::string::npos);
  EXPECT_EQ(Result(again)->On(30).score, 40);
}

TEST(DailyGame, AGameAcrossMidnightFinishesOnTheSetAndDayItBeganOn) {
  TestBbs bbs(23 * 3600.0 + 59 * 60 + 56);  // 23:59:56 on 11-30-2026, UTC: the title screen passes midnight
  SetUpBoard(bbs, 38400);
  host::LinePeer& caller = bbs.AttachCaller(1);
  AnswerAtOnce(caller, 5);
  bbs.JumpToEvents();
  EXPECT_EQ(RunDaily(bbs), 0) << caller.PendingSteps();
  EXPECT_LT(bbs.clock.SecondsSinceMidnight(), 3600);  // it ended on the next day
  std::optional<daily::PlayerMonth> result = Result(bbs);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->On(30).attempt, Attempt::kFinished);
  EXPECT_EQ(result->On(30).score, 100);
  EXPECT_FALSE(Result(bbs, {2026, 12}));
  // Every question asked was of the 30th's set.
  game::QuestionFile file;
  file.Load(bbs.Read("LORVO.DAT"));
  for (const game::QuestionRecord& q : daily::BoardDailySet(file, "LORVO.DAT", "test key", 5).For({2026, 11, 30}).questions)
    EXPECT_NE(caller.received().find(q.questionText), std::string::npos) << q.questionText;
}

}  // namespace
