// Whole visits: the door started from a DOOR.SYS for a local caller, the
// screens checked cell by cell and the files left behind byte for byte.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <memory>

#include "door/number_text.h"
#include "game/art.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "game/question_file.h"
#include "game_support.h"
#include "harness.h"
#include "pc/dos_files.h"
#include "pc/text_reader.h"

namespace {

using game_test::ExpectCentred;
using game_test::ScreenLog;
using testing_support::BulletinBytes;
using testing_support::CrLf;
using testing_support::PlayerFileBytes;
using testing_support::TestBbs;

/// The key of a question of the shipped file.
std::string ShippedKey(TestBbs& bbs, float n) {
  game::QuestionFile file;
  file.Load(bbs.Read("LORVO.DAT"));
  if (!file.Search(n)) return "?";
  return file.Current().correctKey;
}

/// Line `n` of a text file, counted from 1.
std::string LineOf(const std::string& text, int n) {
  pc::TextReader reader(text);
  std::string line;
  for (int i = 0; i < n; ++i) line = reader.ReadLine();
  return line;
}

/// Makes the first-question pick come out as `pick`: when the caller presses
/// Enter at the start prompt, the clock moves on to a tick that draws it.
void SteerFirstPick(TestBbs& bbs, int pick) {
  auto done = std::make_shared<bool>(false);
  bbs.OnIdle([&bbs, pick, done] {
    if (*done || !bbs.screen().Contains("Press Enter To Start Playing")) return;
    *done = true;
    uint32_t tick = game_test::TickDrawing(pick, 1, 200, bbs.clock.TickOfDay() + 2);
    bbs.clock.Set(pc::TickSeconds(tick - 1));  // Idle() then moves it on by one
  });
}

class Visit : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs.WriteConfig();
    bbs.UseShippedQuestions();
    log.Attach(bbs);
    // Whole visits: the clock jumps from one of the door's moments to the next.
    bbs.JumpToEvents();
  }
  TestBbs bbs;
  ScreenLog log;
};

TEST_F(Visit, NewPlayerFromTitleToClosing) {
  bbs.WriteLocalDoorSys("JOHN SMITH", 60);
  SteerFirstPick(bbs, 57);
  std::string player_file_at_start;
  bbs.OnIdle([&] {
    if (player_file_at_start.empty() && bbs.screen().Contains("Press Enter To Start Playing"))
      player_file_at_start = bbs.Read("JOHTH.DAT");
  });
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("This Is Question Number  57 >>>", ShippedKey(bbs, 57) + "\r");
  bbs.When("This Is Question Number  58 >>>", "5\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
  ASSERT_EQ(bbs.RunGame(), 0);
  ASSERT_EQ(bbs.PendingSteps(), "");

  // The title screen: the logo from row 3 in colour 12, then the greetings.
  const ScreenLog::Shot* title = log.Find("PRESENTS THE LORVO TRIVIA GAME");
  ASSERT_NE(title, nullptr);
  const pc::Screen& t = title->screen;
  std::vector<std::string> logo = game::TitleLogo();
  for (int i = 0; i < 12; ++i) {
    const std::string& line = logo[static_cast<size_t>(i)];
    EXPECT_EQ(t.RowText(3 + i).substr(0, line.size()), line) << "logo line " << i + 1;
    for (size_t c = 0; c < line.size(); ++c)
      if (line[c] != ' ') {
        EXPECT_EQ(t.At(3 + i, static_cast<int>(c) + 1).fg, 12);
      }
  }
  ExpectCentred(t, 16, "TEST BBS PRESENTS THE LORVO TRIVIA GAME", 9);
  ExpectCentred(t, 17, "YOUR SYSOP IS SAM SYSOP", 9);
  EXPECT_EQ(t.RowTrimmed(18), "");
  ExpectCentred(t, 19, "Lorvo Trivia Sends A Lorvo Howdy To JOHN SMITH!", 12);

  // The new player's welcome, the two rows of dots in one column.
  const ScreenLog::Shot* welcome = log.FindLast("As a new Player!");
  ASSERT_NE(welcome, nullptr);
  const pc::Screen& w = welcome->screen;
  ExpectCentred(w, 5, "Lorvo Trivia Welcomes JOHN SMITH As a new Player!", 15);
  ExpectCentred(w, 6, "We Will Create A Player Data File For You!", 12);
  ExpectCentred(w, 7, std::string(40, '.'), 15);
  ExpectCentred(w, 8, std::string(40, '.'), 15);
  ExpectCentred(w, 9, "Done!", 12);
  ExpectCentred(w, 10, "11-30-2026 Is Your Original Player Date!", 9);
  ExpectCentred(w, 11, "You Do Not Have A Score Recorded Yet!", 15);
  ExpectCentred(w, 12, "Good Luck And Enjoy Lorvo Trivia!", 12);

  // The instruction box: nineteen centred lines in colour 2, then the prompt.
  const ScreenLog::Shot* box = log.Find("New Player Instructions For Lorvo Trivia");
  ASSERT_NE(box, nullptr);
  const pc::Screen& b = box->screen;
  ExpectCentred(b, 2, "\xC9" + std::string(72, '\xCD') + "\xBB", 2);
  ExpectCentred(b, 3, "\xBA          ===(  New Player Instructions For Lorvo Trivia )===           \xBA", 2);
  ExpectCentred(b, 4, "\xBA" + std::string(72, ' ') + "\xBA", 2);
  ExpectCentred(b, 5, "\xBA  Lorvo Trivia Will Randomly Pick A Trivia Question And Display That    \xBA", 2);
  ExpectCentred(b, 19, "\xBA  Bulletin.  You Will See This Screen Only Once.  Enjoy Lorvo Trivia!   \xBA", 2);
  ExpectCentred(b, 20, "\xC8" + std::string(72, '\xCD') + "\xBC", 2);
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(b.At(row, 3).fg, 2) << row;
  EXPECT_EQ(b.RowTrimmed(21), "                 Press Enter To Start Playing Lorvo Trivia!");
  EXPECT_EQ(b.At(21, 18).fg, 12);
  // Records 1 and 2 were on file while the caller read the instructions.
  EXPECT_EQ(player_file_at_start, PlayerFileBytes({"JOHN SMITH", "11-30-2026"}));

  // The first question's number, one space after "Number", blinking light red.
  const ScreenLog::Shot* first = log.Find("You Will Start With Question Number");
  ASSERT_NE(first, nullptr);
  const std::string message = "<<< You Will Start With Question Number 57 >>>";
  ExpectCentred(first->screen, 11, message, 12 + 16);
  EXPECT_EQ(first->screen.At(11, game_test::CentredColumn(message) + 44).fg, 12 + 16);

  // Closing: the bulletin with the new total; record 3 and the bulletin record.
  const ScreenLog::Shot* closing = log.Find("Press Enter To Exit Lorvo Trivia!");
  ASSERT_NE(closing, nullptr);
  ExpectCentred(closing->screen, 1, "TEST BBS LORVO TRIVIA WINNERS AS OF 11-30-2026", 15);
  EXPECT_EQ(closing->screen.RowTrimmed(3), std::string(14, ' ') + "JOHN SMITH" + std::string(15, ' ') + "    10");
  EXPECT_EQ(bbs.Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-30-2026", " 10"}));
  EXPECT_EQ(bbs.Read("Lorvo.Win"), BulletinBytes("JOHN SMITH", 10, "11-30-2026"));

  // Door exit after ten blank lines: the two closing lines in colour 9.
  EXPECT_EQ(bbs.screen().RowTrimmed(11), "Thanks For Playing Lorvo Trivia");
  EXPECT_EQ(bbs.screen().At(11, 1).fg, 9);
  EXPECT_EQ(bbs.screen().RowTrimmed(12), "RETURNING TO TEST BBS");
  EXPECT_EQ(bbs.screen().At(12, 1).fg, 9);

  // DOOR.SYS goes back with the minutes left: 60, five more for the right
  // answer, less the minutes the visit took.
  float minute_now = std::floor(static_cast<float>(bbs.clock.SecondsSinceMidnight()) / 60.0f);
  float left = 12 * 60 + 60 + 5 - minute_now;
  std::string door_sys = bbs.Read("DOOR.SYS");
  EXPECT_EQ(door::TextValue(LineOf(door_sys, 19)), left);
  EXPECT_EQ(door::TextValue(LineOf(door_sys, 18)), left * 60);
}

TEST_F(Visit, ReturningPlayerSeesHisRecordAndTheBulletinAtStartAndEnd) {
  bbs.WriteLocalDoorSys("JOHN SMITH", 60);
  bbs.Write("JOHTH.DAT", PlayerFileBytes({"JOHN SMITH", "11-01-2026", " 30"}));
  const std::string anne = BulletinBytes("ANNE", 50, "10-01-2026");
  const std::string bob = BulletinBytes("BOB", 120, "10-02-2026");
  bbs.Write("Lorvo.Win", anne + BulletinBytes("JOHN SMITH", 30, "11-01-2026") + bob);
  std::string bulletin_at_start;
  bbs.OnIdle([&] {
    if (bulletin_at_start.empty() && bbs.screen().Contains("Press Enter To Start Playing"))
      bulletin_at_start = bbs.Read("Lorvo.Win");
  });
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("This Is Question Number", "5\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
  ASSERT_EQ(bbs.RunGame(), 0);
  ASSERT_EQ(bbs.PendingSteps(), "");
  EXPECT_FALSE(log.Saw("New Player Instructions"));

  const ScreenLog::Shot* back = log.Find("Welcome Back To Lorvo Trivia");
  ASSERT_NE(back, nullptr);
  const pc::Screen& s = back->screen;
  ExpectCentred(s, 5, "Welcome Back To Lorvo Trivia JOHN SMITH!", 15);
  ExpectCentred(s, 6, "You Last Played Lorvo Trivia On 11-01-2026", 12);
  ExpectCentred(s, 7, "Your Previous High Score Was  30", 14);
  ExpectCentred(s, 10, "Good Luck And Enjoy Lorvo Trivia!", 10 + 16);

  // The bulletin at the start: the date refreshed, the score as it was.
  const std::string john_today = BulletinBytes("JOHN SMITH", 30, "11-30-2026");
  EXPECT_EQ(bulletin_at_start, anne + john_today + bob);
  auto expect_listing = [](const pc::Screen& screen) {
    ExpectCentred(screen, 1, "TEST BBS LORVO TRIVIA WINNERS AS OF 11-30-2026", 15);
    ExpectCentred(screen, 2, std::string(54, '*'), 12);
    EXPECT_EQ(screen.RowTrimmed(3), std::string(14, ' ') + "BOB" + std::string(22, ' ') + "    120");
    EXPECT_EQ(screen.RowTrimmed(4), std::string(14, ' ') + "ANNE" + std::string(21, ' ') + "    50");
    EXPECT_EQ(screen.RowTrimmed(5), std::string(14, ' ') + "JOHN SMITH" + std::string(15, ' ') + "    30");
    for (int row = 3; row <= 5; ++row) EXPECT_EQ(screen.At(row, 15).fg, 11);
  };
  const ScreenLog::Shot* start = log.Find("Press Enter To Start Playing");
  ASSERT_NE(start, nullptr);
  expect_listing(start->screen);
  EXPECT_EQ(start->screen.RowTrimmed(8), "                 Press Enter To Start Playing Lorvo Trivia!");

  // At the end, the same listing with the total after a visit score of 0.
  const ScreenLog::Shot* end = log.Find("Press Enter To Exit Lorvo Trivia!");
  ASSERT_NE(end, nullptr);
  expect_listing(end->screen);
  EXPECT_EQ(bbs.Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-30-2026", " 30"}));
  EXPECT_EQ(bbs.Read("Lorvo.Win"), anne + john_today + bob);
}

TEST_F(Visit, TwoCallersWhoseNamesBuildTheSameFileShareIt) {
  bbs.WriteLocalDoorSys("JOHN SMITH", 60);
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("This Is Question Number", "5\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
  ASSERT_EQ(bbs.RunGame(), 0);

  TestBbs second;
  second.WriteConfig();
  second.UseShippedQuestions();
  second.WriteLocalDoorSys("JOHNNY SMITH", 60);
  second.Write("JOHTH.DAT", bbs.Read("JOHTH.DAT"));
  second.Write("Lorvo.Win", bbs.Read("Lorvo.Win"));
  ScreenLog second_log;
  second_log.Attach(second);
  second.When("Press Enter To Start Playing", "\r");
  second.When("This Is Question Number", "5\r");
  second.When("Press Enter To Exit Lorvo Trivia!", "\r");
  ASSERT_EQ(second.RunGame(), 0);
  ASSERT_EQ(second.PendingSteps(), "");
  // Greeted with the stored name; the bulletin has a line for each caller.
  const ScreenLog::Shot* back = second_log.Find("Welcome Back To Lorvo Trivia");
  ASSERT_NE(back, nullptr);
  ExpectCentred(back->screen, 5, "Welcome Back To Lorvo Trivia JOHN SMITH!", 15);
  ExpectCentred(back->screen, 7, "Your Previous High Score Was  0", 14);
  EXPECT_EQ(second.Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-30-2026", " 0"}));
  EXPECT_EQ(second.Read("Lorvo.Win"),
            BulletinBytes("JOHN SMITH", 0, "11-30-2026") + BulletinBytes("JOHNNY SMITH", 0, "11-30-2026"));
}

TEST_F(Visit, AVisitThatNeverClosedLeavesAnEmptyScoreCountedAsZero) {
  bbs.WriteLocalDoorSys("JOHN SMITH", 60);
  bbs.Write("JOHTH.DAT", PlayerFileBytes({"JOHN SMITH", "11-01-2026"}));
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("This Is Question Number", "5\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
  ASSERT_EQ(bbs.RunGame(), 0);
  const ScreenLog::Shot* back = log.Find("Welcome Back To Lorvo Trivia");
  ASSERT_NE(back, nullptr);
  ExpectCentred(back->screen, 7, "Your Previous High Score Was", 14);
  EXPECT_EQ(bbs.Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-30-2026", " 0"}));
}

TEST_F(Visit, AVisitTheDoorEndsBeforeTheClosingChangesNoScore) {
  // The caller leaves the first question unanswered until the door's
  // inactivity limit ends the call: no closing, so no score is added.
  bbs.WriteLocalDoorSys("JOHN SMITH", 60);
  const std::string player = PlayerFileBytes({"JOHN SMITH", "11-01-2026", " 30"});
  bbs.Write("JOHTH.DAT", player);
  bbs.Write("Lorvo.Win", BulletinBytes("JOHN SMITH", 30, "11-01-2026"));
  bbs.When("Press Enter To Start Playing", "\r");
  ASSERT_EQ(bbs.RunGame(), 0);
  EXPECT_TRUE(bbs.Saw("keyboard time has expired!")) << bbs.screen().Dump();
  EXPECT_FALSE(log.Saw("Press Enter To Exit Lorvo Trivia!"));
  EXPECT_EQ(bbs.Read("JOHTH.DAT"), player);
  // The start of the visit refreshed the bulletin's date only.
  EXPECT_EQ(bbs.Read("Lorvo.Win"), BulletinBytes("JOHN SMITH", 30, "11-30-2026"));
}

TEST_F(Visit, OutOfTimeGoesToTheClosing) {
  // Six minutes left: the first question's minutes line shows 0 and play
  // ends. The screen is cleared before the door next waits: the log sees it
  // go to a caller.
  bbs.WriteRemoteDoorSys("JOHN SMITH", 1, 2400, "GR", 6);
  log.WatchCaller(bbs, bbs.AttachCaller(1));
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
  ASSERT_EQ(bbs.RunGame(), 0);
  ASSERT_EQ(bbs.PendingSteps(), "");
  const ScreenLog::Shot* played = log.Find("Minutes Left Today To Play");
  ASSERT_NE(played, nullptr);
  EXPECT_TRUE(played->screen.Contains("You Have  0 Minutes Left Today To Play Lorvo Trivia!"));
  EXPECT_FALSE(played->screen.Contains("This Is Question Number"));
  const ScreenLog::Shot* out = log.Find("You Ran Out Of Time");
  ASSERT_NE(out, nullptr);
  ExpectCentred(out->screen, 10, "Sorry JOHN SMITH You Ran Out Of Time In Lorvo Trivia", 12);
  EXPECT_EQ(bbs.Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-30-2026", " 0"}));
  EXPECT_EQ(bbs.Read("Lorvo.Win"), BulletinBytes("JOHN SMITH", 0, "11-30-2026"));
}

TEST_F(Visit, WithoutAReadableQuestionFileTheCallerIsToldBeforeAnyScreenAndNothingChanges) {
  struct Case {
    const char* what;
    std::function<void(TestBbs&)> make;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"no LORVO.DAT", [](TestBbs&) {}, "Could not read ( LORVO.DAT ): it is missing!"},
      {"LORVO.DAT is a directory", [](TestBbs& b) { ASSERT_EQ(mkdir(b.Path("LORVO.DAT").c_str(), 0755), 0); },
       "Could not read ( LORVO.DAT ): it is a folder, not a file!"},
      {"LORVO.DAT is over 16 MB",
       [](TestBbs& b) { b.Write("LORVO.DAT", std::string(game::kQuestionFileLimit + 1, '\n')); },
       "Could not read ( LORVO.DAT ): it is over 16 MB!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBbs b;
    ScreenLog screens;
    screens.Attach(b);
    b.WriteConfig();
    b.WriteLocalDoorSys("JOHN SMITH", 60);
    const std::string player = PlayerFileBytes({"JOHN SMITH", "11-01-2026", " 30"});
    const std::string bulletin = BulletinBytes("JOHN SMITH", 30, "11-01-2026");
    b.Write("JOHTH.DAT", player);
    b.Write("Lorvo.Win", bulletin);
    c.make(b);
    ASSERT_EQ(b.RunGame(), 0);
    // The two lines are the first thing on the screen: no title, no greeting before them.
    const ScreenLog::Shot* first = nullptr;
    for (const ScreenLog::Shot& shot : screens.shots)
      if (!first && shot.screen.Dump().find_first_not_of(" \n") != std::string::npos) first = &shot;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->screen.Contains("Sorry, The Question File LORVO.DAT Is Missing Or Cannot Be Read!"));
    EXPECT_FALSE(b.Saw("PRESENTS THE LORVO TRIVIA GAME"));
    const pc::Screen& told = b.screen();
    ExpectCentred(told, 10, "Sorry, The Question File LORVO.DAT Is Missing Or Cannot Be Read!", 12);
    ExpectCentred(told, 11, "Please Let Your Sysop SAM SYSOP Know.", 12);
    EXPECT_TRUE(b.screen().Contains("Thanks For Playing Lorvo Trivia"));
    EXPECT_EQ(b.door().faults(), std::vector<std::string>{c.fault});
    // The drop file went back; the player file and the bulletin are as they were.
    EXPECT_EQ(door::TextValue(LineOf(b.Read("DOOR.SYS"), 19)), 60);
    EXPECT_EQ(b.Read("JOHTH.DAT"), player);
    EXPECT_EQ(b.Read("Lorvo.Win"), bulletin);
  }
  // A newcomer gets no player file.
  TestBbs b;
  b.WriteConfig();
  b.WriteLocalDoorSys("JOHN SMITH", 60);
  ASSERT_EQ(b.RunGame(), 0);
  EXPECT_FALSE(testing_support::FileExistsOnHost(b.Path("JOHTH.DAT")));
  EXPECT_FALSE(testing_support::FileExistsOnHost(b.Path("Lorvo.Win")));
}

/// A whole visit of a caller who quits at the first question.
void QuitAtOnce(TestBbs& bbs, const std::string& caller) {
  bbs.WriteLocalDoorSys(caller, 60);
  game_test::QuitAtOnce(bbs);
  ASSERT_EQ(bbs.RunGame(), 0);
  ASSERT_EQ(bbs.PendingSteps(), "");
}

TEST_F(Visit, NamesWhoseFileWouldBeTheQuestionFilePlayBesideIt) {
  const std::string questions = bbs.Read("LORVO.DAT");
  const std::vector<std::string> names = {"LORVO", "Lorenzo Bravo", "Loretta Vo"};
  // Each plays from the one file beside the question file: the first one
  // makes it, the others find it as callers whose names share a file do.
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    TestBbs b;
    b.WriteConfig();
    b.Write("LORVO.DAT", questions);
    if (i > 0) b.Write("LORVO~1.DAT", PlayerFileBytes({"LORVO", "11-01-2026", " 0"}));
    ScreenLog screens;
    screens.Attach(b);
    QuitAtOnce(b, names[i]);
    EXPECT_EQ(b.Read("LORVO.DAT"), questions);
    EXPECT_TRUE(b.door().faults().empty());
    if (i == 0) {
      EXPECT_TRUE(screens.Saw("Lorvo Trivia Welcomes LORVO As a new Player!"));
      EXPECT_EQ(b.Read("LORVO~1.DAT"), PlayerFileBytes({"LORVO", "11-30-2026", " 0"}));
    } else {
      EXPECT_TRUE(screens.Saw("Welcome Back To Lorvo Trivia LORVO!"));
    }
  }
}

TEST_F(Visit, AFileThatIsNotAPlayerFileIsNeverWrittenAndTheCallerPlaysBesideIt) {
  const std::string foreign = "ANOTHER PROGRAM'S DATA\r\n";
  bbs.Write("JOHTH.DAT", foreign);
  QuitAtOnce(bbs, "JOHN SMITH");
  EXPECT_EQ(bbs.Read("JOHTH.DAT"), foreign);
  EXPECT_TRUE(log.Saw("Lorvo Trivia Welcomes JOHN SMITH As a new Player!"));
  EXPECT_EQ(bbs.Read("JOHTH~1.DAT"), PlayerFileBytes({"JOHN SMITH", "11-30-2026", " 0"}));
  EXPECT_EQ(bbs.Read("Lorvo.Win"), BulletinBytes("JOHN SMITH", 0, "11-30-2026"));
  const std::string told = "Not a player file ( JOHTH.DAT ): JOHN SMITH plays from JOHTH~1.DAT!";
  EXPECT_EQ(bbs.door().faults(), std::vector<std::string>{told});
  const ScreenLog::Shot* welcome = log.Find(told);
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->screen.At(game_test::RowOf(welcome->screen, told), 1).fg, 12);

  // The next visit is a returning one, from the file beside, with nothing to tell.
  TestBbs next;
  next.WriteConfig();
  next.UseShippedQuestions();
  next.Write("JOHTH.DAT", foreign);
  next.Write("JOHTH~1.DAT", bbs.Read("JOHTH~1.DAT"));
  ScreenLog screens;
  screens.Attach(next);
  QuitAtOnce(next, "JOHN SMITH");
  EXPECT_TRUE(screens.Saw("Welcome Back To Lorvo Trivia JOHN SMITH!"));
  EXPECT_TRUE(next.door().faults().empty());
  EXPECT_EQ(next.Read("JOHTH.DAT"), foreign);

  // With every name beside taken too, the caller plays without a file.
  TestBbs full;
  full.WriteConfig();
  full.UseShippedQuestions();
  full.Write("JOHTH.DAT", foreign);
  for (int n = 1; n <= game::kNamesBeside; ++n) full.Write("JOHTH~" + std::to_string(n) + ".DAT", foreign);
  QuitAtOnce(full, "JOHN SMITH");
  EXPECT_EQ(full.door().faults(),
            std::vector<std::string>{"Not a player file ( JOHTH.DAT ): JOHN SMITH plays without one!"});
  EXPECT_EQ(full.Read("JOHTH.DAT"), foreign);
  for (int n = 1; n <= game::kNamesBeside; ++n) EXPECT_EQ(full.Read("JOHTH~" + std::to_string(n) + ".DAT"), foreign);
  EXPECT_FALSE(testing_support::FileExistsOnHost(full.Path("Lorvo.Win")));
}

TEST_F(Visit, ANameThatLooksLikeAPathMakesAFileInTheDoorsDirectory) {
  bbs.WriteLocalDoorSys("../../X", 60);
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("This Is Question Number", "5\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
  ASSERT_EQ(bbs.RunGame(), 0);
  ASSERT_EQ(bbs.PendingSteps(), "");
  EXPECT_EQ(bbs.Read("____X.DAT"), PlayerFileBytes({"../../X", "11-30-2026", " 0"}));
}

}  // namespace
