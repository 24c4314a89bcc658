// The question loop run on its own, with the visit state set by the test.

#include <gtest/gtest.h>

#include "door/number_text.h"
#include "game/art.h"
#include "game/question_file.h"
#include "game/trivia.h"
#include "game_support.h"
#include "harness.h"

namespace {

using game::PlayOutcome;
using game_test::ExpectCentred;
using game_test::QuestionFileText;
using game_test::ScreenLog;
using testing_support::TestBbs;

struct LoopResult {
  PlayOutcome outcome = PlayOutcome::QuitChosen;
  game::VisitState visit;
  float minutes_credited = 0;
  bool returned = false;
  int status = 0;
};

/// Runs PlayQuestions from `wanted` for a caller with `minutes` left: a local
/// one, or with `caller_log` one on COM1 whose every received byte the log
/// sees (so screens cleared before the next wait are seen too).
LoopResult RunLoop(TestBbs& bbs, float wanted, float minutes = 60, ScreenLog* caller_log = nullptr) {
  LoopResult result;
  if (caller_log) caller_log->WatchCaller(bbs, bbs.AttachCaller(1));
  result.status = bbs.RunDoor([&](door::Door& d) {
    if (caller_log) {
      testing_support::PrepareRemoteCall(d);
      game_test::LocalCaller(d, "JOHN SMITH", minutes);
      d.ctx().ConnectSpeed = 2400;
    } else {
      game_test::LocalCaller(d, "JOHN SMITH", minutes);
    }
    game::Trivia trivia(d);
    trivia.visit().wantedNumber = wanted;
    trivia.visit().playedText = "0";
    d.ClearScreens();
    result.outcome = trivia.PlayQuestions();
    result.visit = trivia.visit();
    result.minutes_credited = d.ctx().MinutesCredited;
    result.returned = true;
  });
  return result;
}

std::string Standing(const std::string& played, int score) {
  return "<<< JOHN SMITH You Have Played " + played + " Time(s) And Your Score Is :" +
         door::NumberText(static_cast<float>(score)) + "  >>>";
}

std::string MinutesLine(int minutes) {
  return "You Have " + door::NumberText(static_cast<float>(minutes)) + " Minutes Left Today To Play Lorvo Trivia!";
}

std::string NumberLine(int n) { return "<<< This Is Question Number  " + std::to_string(n) + " >>>"; }

/// Checks one question's screen: standing, minutes, number line in the colour
/// drawn at `drawn_at`, question, choices and the prompt with the reply.
void ExpectQuestionScreen(const pc::Screen& screen, int n, const std::string& played, int score, int minutes,
                          uint32_t drawn_at, const std::string& reply) {
  SCOPED_TRACE("question " + std::to_string(n));
  ExpectCentred(screen, 3, Standing(played, score), 15);
  ExpectCentred(screen, 4, MinutesLine(minutes), 9);
  ExpectCentred(screen, 5, NumberLine(n), game_test::DrawAt(drawn_at, 1, 15));
  ExpectCentred(screen, 7, "Question " + std::to_string(n) + "?", 15);
  std::string c1 = "1) A " + std::to_string(n) + "    2) B " + std::to_string(n);
  ExpectCentred(screen, 10, c1, 12);
  ExpectCentred(screen, 11, "3) C " + std::to_string(n) + "    4) D " + std::to_string(n), 12);
  std::string prompt = "      Press The Number Of Your Choice Or <5> To Return To TEST BBS: " + reply;
  EXPECT_EQ(screen.RowTrimmed(14), prompt.substr(0, prompt.find_last_not_of(' ') + 1));
  EXPECT_EQ(screen.At(14, 7).fg, 13);
}

TEST(QuestionLoop, RightAnswerShowsTheBannerAndAddsTenPointsAndFiveMinutes) {
  TestBbs bbs;
  bbs.Write("LORVO.DAT", QuestionFileText(1, 10));
  ScreenLog log;
  log.Attach(bbs);
  bbs.When(NumberLine(3), "2\r");
  bbs.When(NumberLine(4), "5\r");
  LoopResult r = RunLoop(bbs, 3, 60, &log);
  ASSERT_TRUE(r.returned) << bbs.PendingSteps();
  EXPECT_EQ(r.outcome, PlayOutcome::QuitChosen);
  EXPECT_EQ(r.visit.visitScore, 10);
  EXPECT_EQ(r.visit.wantedNumber, 4);
  EXPECT_EQ(r.visit.playedText, " 1");
  EXPECT_EQ(r.minutes_credited, 5);

  // Question 3 stays on the screen, the banner below it, until question 4.
  std::vector<ScreenLog::Showing> third = log.Showings(NumberLine(3));
  ASSERT_EQ(third.size(), 1u);
  ASSERT_TRUE(third[0].last->screen.Contains(game::WinBanner()[4].substr(1)));
  // Before the first answer: one space before the count "0" and before the score.
  const pc::Screen& first = third[0].last->screen;
  ExpectQuestionScreen(first, 3, "0", 0, 54, third[0].first->tick, "2");
  // The banner below the answer, each line centred, in 15, 15, 12, 9, 9.
  std::vector<std::string> banner = game::WinBanner();
  const int colours[] = {15, 15, 12, 9, 9};
  for (int i = 0; i < 5; ++i) {
    std::string line = banner[static_cast<size_t>(i)].substr(1);
    ExpectCentred(first, 17 + i, line, colours[i]);
  }
  // After it: two spaces before the count, the score 10, five more minutes.
  ExpectQuestionScreen(bbs.screen(), 4, " 1", 10, 59, log.Find(NumberLine(4))->tick, "5");
}

TEST(QuestionLoop, WrongAnswerShowsTheRightOneAndTheScoreNeverGoesBelowZero) {
  TestBbs bbs;
  bbs.Write("LORVO.DAT", QuestionFileText(1, 10));
  ScreenLog log;
  log.Attach(bbs);
  bbs.When(NumberLine(3), "1\r");
  bbs.When("Press Enter To Continue", "\r");
  bbs.When(NumberLine(4), "2\r");
  bbs.When(NumberLine(5), "3\r");
  bbs.When("Press Enter To Continue", "\r");
  bbs.When(NumberLine(6), "5\r");
  LoopResult r = RunLoop(bbs, 3);
  ASSERT_TRUE(r.returned) << bbs.PendingSteps();
  EXPECT_EQ(r.visit.visitScore, 0);
  EXPECT_EQ(r.visit.playedText, " 3");
  EXPECT_EQ(r.visit.wantedNumber, 6);

  // The message stood on the screen during the pause, then was rubbed out;
  // the right answer follows it, then the prompt.
  EXPECT_TRUE(bbs.Saw("Opps.........  You Missed It!"));
  const game_test::ScreenLog::Shot* wrong = log.Find("Press Enter To Continue");
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->screen.RowTrimmed(16), "");
  EXPECT_EQ(wrong->screen.RowTrimmed(17), "");
  ExpectCentred(wrong->screen, 18, "Answer 3", 15);
  EXPECT_EQ(wrong->screen.RowTrimmed(20), "                 Press Enter To Continue Playing Lorvo Trivia!");
  EXPECT_EQ(wrong->screen.At(20, 18).fg, 12);

  // The standing line: a wrong reply at 0 stays 0; right makes 10; wrong takes it back.
  EXPECT_TRUE(log.Find(NumberLine(4))->screen.Contains(Standing(" 1", 0)));
  EXPECT_TRUE(log.Find(NumberLine(5))->screen.Contains(Standing(" 2", 10)));
  EXPECT_TRUE(bbs.screen().Contains(Standing(" 3", 0)));
}

TEST(QuestionLoop, ASpaceReplySearchesOnWithoutClearingTheScreen) {
  TestBbs bbs;
  bbs.Write("LORVO.DAT", QuestionFileText(1, 3));
  ScreenLog log;
  log.Attach(bbs);
  bbs.When(NumberLine(2), " \r");
  bbs.When(NumberLine(1), "5\r");
  LoopResult r = RunLoop(bbs, 2, 60, &log);
  ASSERT_TRUE(r.returned) << bbs.PendingSteps();
  // Past question 3 and record 200, which wants question 1: shown below the
  // question 2 screen, with nothing cleared but the test's own clearing.
  const std::string& sent = bbs.caller().received();
  EXPECT_EQ(sent.find("\x1B[2J"), sent.rfind("\x1B[2J"));
  const ScreenLog::Shot* both = log.Find(NumberLine(1));
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(both->screen.Contains("Question 2?"));
  EXPECT_EQ(r.visit.wantedNumber, 1);
  EXPECT_EQ(r.visit.playedText, "0");
  EXPECT_EQ(r.visit.visitScore, 0);
  int row = game_test::RowOf(bbs.screen(), "Press The Number Of Your Choice Or <5> To Return To TEST BBS:  ");
  ASSERT_GT(row, 0) << bbs.screen().Dump();
  EXPECT_TRUE(bbs.screen().Contains(NumberLine(1)));
  EXPECT_FALSE(bbs.screen().Contains(NumberLine(200)));
}

TEST(QuestionLoop, AnyOtherReplyShowsTheSameQuestionAgainInANewlyDrawnColour) {
  TestBbs bbs;
  bbs.Write("LORVO.DAT", QuestionFileText(1, 10));
  ScreenLog log;
  log.Attach(bbs);
  // The empty reply, a number out of range, a letter, then quit.
  bbs.When(NumberLine(3), "\r7\rA\r5\r");
  LoopResult r = RunLoop(bbs, 3, 60, &log);
  ASSERT_TRUE(r.returned) << bbs.PendingSteps();
  EXPECT_EQ(r.outcome, PlayOutcome::QuitChosen);
  // Each reply but the last clears the screen and draws the question anew.
  std::vector<ScreenLog::Showing> shown = log.Showings(NumberLine(3));
  ASSERT_EQ(shown.size(), 4u);
  const std::string replies[] = {"", "7", "A", "5"};
  for (size_t i = 0; i < 4; ++i)
    ExpectQuestionScreen(shown[i].last->screen, 3, "0", 0, 54, shown[i].first->tick, replies[i]);
  EXPECT_EQ(r.visit.wantedNumber, 3);
}

TEST(QuestionLoop, Question1FollowsQuestion199ThroughRecord200) {
  TestBbs bbs;
  bbs.UseShippedQuestions();
  game::QuestionFile shipped;
  shipped.Load(bbs.Read("LORVO.DAT"));
  float n = 199;
  ASSERT_TRUE(shipped.Search(n));
  std::string key = shipped.Current().correctKey;
  n = 1;
  ASSERT_TRUE(shipped.Search(n));
  std::string first_question = shipped.Current().questionText;

  ScreenLog log;
  log.Attach(bbs);
  bbs.When(NumberLine(199), key + "\r");
  bbs.When(NumberLine(1), "5\r");
  LoopResult r = RunLoop(bbs, 199);
  ASSERT_TRUE(r.returned) << bbs.PendingSteps();
  EXPECT_EQ(r.visit.visitScore, 10);
  ExpectCentred(bbs.screen(), 7, first_question, 15);
  EXPECT_FALSE(log.Saw("Number  200"));
}

TEST(QuestionLoop, AShorterFileLeadsAPickBeyondItToQuestion1) {
  struct Case {
    float wanted;
    std::string replies;  // typed at the first question shown
    int first_shown;
    int then_shown;
  };
  // A pick of 120 in a file of 50 questions shows question 1; after 50 comes 1.
  for (const Case& c : {Case{120, "2\r", 1, 2}, Case{50, "2\r", 50, 1}}) {
    SCOPED_TRACE("first pick " + std::to_string(static_cast<int>(c.wanted)));
    TestBbs bbs;
    bbs.Write("LORVO.DAT", QuestionFileText(1, 50));
    bbs.When(NumberLine(c.first_shown), c.replies);
    bbs.When(NumberLine(c.then_shown), "5\r");
    LoopResult r = RunLoop(bbs, c.wanted);
    ASSERT_TRUE(r.returned) << bbs.PendingSteps();
    EXPECT_EQ(r.visit.wantedNumber, c.then_shown);
  }
}

TEST(QuestionLoop, PlayEndsWhenTheBankHoldsTheGameReserve) {
  struct Case {
    float minutes;
    int shown;
    bool spent;
  };
  for (const Case& c : {Case{60, 54, false}, Case{7, 1, false}, Case{6, 0, true}, Case{5, 1, true}}) {
    SCOPED_TRACE("minutes left " + std::to_string(static_cast<int>(c.minutes)));
    TestBbs bbs;
    bbs.Write("LORVO.DAT", QuestionFileText(1, 10));
    if (!c.spent) bbs.When(NumberLine(3), "5\r");
    LoopResult r = RunLoop(bbs, 3, c.minutes);
    ASSERT_TRUE(r.returned) << bbs.PendingSteps();
    EXPECT_EQ(r.outcome, c.spent ? PlayOutcome::TimeSpent : PlayOutcome::QuitChosen);
    // At 5 minutes the door's own warning comes first.
    int row = game_test::RowOf(bbs.screen(), MinutesLine(c.shown));
    ASSERT_GT(row, 0) << bbs.screen().Dump();
    ExpectCentred(bbs.screen(), row, MinutesLine(c.shown), 9);
    EXPECT_EQ(bbs.screen().Contains("This Is Question Number"), !c.spent);
  }
}

TEST(QuestionLoop, AFileThatCarriesNeitherTheNumberNor1EndsPlayAsAQuit) {
  TestBbs bbs;
  bbs.Write("LORVO.DAT", game_test::QuestionRecordText(5) + game_test::QuestionRecordText(6) + "7\r\nCut short\r\n");
  LoopResult r = RunLoop(bbs, 3);
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(r.outcome, PlayOutcome::QuitChosen);
  EXPECT_FALSE(bbs.Saw("This Is Question Number"));
}

}  // namespace
