#include "game/bulletin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "game/player_file.h"
#include "game/trivia.h"
#include "game_support.h"
#include "harness.h"
#include "pc/dos_files.h"

namespace {

using game::BulletinRecord;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestBbs;
using testing_support::WriteFile;

std::string RecordBytes(const std::string& name, double score, const std::string& date = "11-01-2026") {
  return game::BulletinRecordBytes(BulletinRecord{name, score, date});
}

std::vector<std::string> NamesOf(const std::vector<BulletinRecord>& table) {
  std::vector<std::string> names;
  for (const BulletinRecord& r : table) {
    std::string name = r.name;
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

TEST(Bulletin, RecordIsNameScoreAsLittleEndianDoubleAndDate) {
  std::string expected = "JOHN SMITH" + std::string(15, ' ') + std::string("\0\0\0\0\0\0\x5E\x40", 8) + "11-30-2026";
  EXPECT_EQ(game::BulletinRecordBytes({"JOHN SMITH", 120.0, "11-30-2026"}), expected);
  BulletinRecord back = game::ParseBulletinRecord(expected);
  EXPECT_EQ(back.name, "JOHN SMITH" + std::string(15, ' '));
  EXPECT_EQ(back.score, 120.0);
  EXPECT_EQ(back.date, "11-30-2026");
  // A longer name is cut to 25 characters.
  EXPECT_EQ(game::BulletinRecordBytes({std::string(30, 'N'), 0, "11-30-2026"}).substr(0, 26),
            std::string(25, 'N') + '\0');
}

TEST(Bulletin, StoreScoreAddsACallerOnceAndUpdatesOnlyHisRecordAfterwards) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/Lorvo.Win";

  // An absent bulletin is created by the first posting.
  std::vector<BulletinRecord> table = game::StoreScore(files, "Lorvo.Win", "JOHN SMITH", 30, "11-30-2026");
  EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"JOHN SMITH"}));
  EXPECT_EQ(ReadFile(path), RecordBytes("JOHN SMITH", 30, "11-30-2026"));

  game::StoreScore(files, "Lorvo.Win", "ANNE", 50, "11-30-2026");
  table = game::StoreScore(files, "Lorvo.Win", "JOHN SMITH", 40, "12-01-2026");
  EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"JOHN SMITH", "ANNE"}));
  EXPECT_EQ(ReadFile(path), RecordBytes("JOHN SMITH", 40, "12-01-2026") + RecordBytes("ANNE", 50, "11-30-2026"));

  // Names match with spaces around them removed, and case counts.
  WriteFile(path, RecordBytes("BOB", 10) + RecordBytes("  CAROL", 20));
  game::StoreScore(files, "Lorvo.Win", "  BOB", 11, "12-02-2026");
  game::StoreScore(files, "Lorvo.Win", "CAROL  ", 21, "12-02-2026");
  game::StoreScore(files, "Lorvo.Win", "bob", 5, "12-02-2026");
  EXPECT_EQ(ReadFile(path), RecordBytes("  BOB", 11, "12-02-2026") + RecordBytes("CAROL  ", 21, "12-02-2026") +
                                RecordBytes("bob", 5, "12-02-2026"));

  // A name longer than 25 characters is found again: the caller keeps one record.
  const std::string long_name = "BARTHOLOMEW MONTGOMERY FITZWILLIAM";
  WriteFile(path, "");
  game::StoreScore(files, "Lorvo.Win", long_name, 10, "12-02-2026");
  table = game::StoreScore(files, "Lorvo.Win", long_name, 20, "12-03-2026");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(ReadFile(path), RecordBytes(long_name.substr(0, 25), 20, "12-03-2026"));
}

TEST(Bulletin, SortIsHighestFirstWithEqualScoresInFileOrder) {
  std::vector<BulletinRecord> table = {{"ANNE", 50, ""}, {"BOB", 120, ""}, {"CAROL", 50, ""},
                                       {"DAVE", 0, ""},  {"EVE", 120, ""}, {"FRED", 70, ""}};
  game::SortHighestFirst(table);
  EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"BOB", "EVE", "FRED", "ANNE", "CAROL", "DAVE"}));
}

TEST(Bulletin, MoreThanAHundredRecordsAreAllKeptAndListed) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  std::string bytes;
  for (int i = 1; i <= 150; ++i) bytes += RecordBytes("PLAYER " + std::to_string(i), i);
  WriteFile(dir.path() + "/Lorvo.Win", bytes);
  std::vector<BulletinRecord> table = game::StoreScore(files, "Lorvo.Win", "NEWCOMER", 75.5, "12-01-2026");
  ASSERT_EQ(table.size(), 151u);
  EXPECT_EQ(ReadFile(dir.path() + "/Lorvo.Win"), bytes + RecordBytes("NEWCOMER", 75.5, "12-01-2026"));
  game::SortHighestFirst(table);
  EXPECT_EQ(NamesOf(table).front(), "PLAYER 150");
  EXPECT_EQ(NamesOf(table)[75], "NEWCOMER");
  EXPECT_EQ(NamesOf(table).back(), "PLAYER 1");
}

TEST(Bulletin, APartialRecordAtTheEndIsIgnored) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/Lorvo.Win";
  const std::string two = RecordBytes("ANNE", 50) + RecordBytes("BOB", 60);
  WriteFile(path, two + "TAIL JUNK!");

  std::vector<BulletinRecord> table = game::StoreScore(files, "Lorvo.Win", "BOB", 70, "12-01-2026");
  EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"ANNE", "BOB"}));
  EXPECT_EQ(ReadFile(path), RecordBytes("ANNE", 50) + RecordBytes("BOB", 70, "12-01-2026") + "TAIL JUNK!");

  // A new caller's record takes the partial record's place.
  table = game::StoreScore(files, "Lorvo.Win", "CAROL", 10, "12-01-2026");
  EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"ANNE", "BOB", "CAROL"}));
  EXPECT_EQ(ReadFile(path), RecordBytes("ANNE", 50) + RecordBytes("BOB", 70, "12-01-2026") +
                                RecordBytes("CAROL", 10, "12-01-2026"));
}

TEST(Bulletin, HeadingAndListingOnTheScreen) {
  TestBbs bbs;
  bbs.Write("Lorvo.Win", RecordBytes("ANNE", 50) + RecordBytes("JOHN SMITH", 120) + RecordBytes("CAROL", 50));
  int status = bbs.RunDoor([&](door::Door& d) {
    game_test::LocalCaller(d, "ANNE");
    d.ClearScreens();
    game::Trivia trivia(d);
    trivia.ShowBulletinHeading();
    trivia.PostScore(50, game::kBulletinFileName);
  });
  ASSERT_EQ(status, 0);
  const pc::Screen& screen = bbs.screen();
  const std::string heading = "TEST BBS LORVO TRIVIA WINNERS AS OF 11-30-2026";
  EXPECT_EQ(screen.RowTrimmed(1), std::string(game_test::CentredColumn(heading) - 1, ' ') + heading);
  EXPECT_EQ(screen.At(1, game_test::CentredColumn(heading)).fg, 15);
  EXPECT_EQ(screen.RowTrimmed(2), std::string(12, ' ') + std::string(54, '*'));
  EXPECT_EQ(screen.At(2, 13).fg, 12);

  // 120 first, then the two 50s in file order; each line from column 15, the
  // name's 25 characters, three spaces and the number text.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"JOHN SMITH", " 120"}, {"ANNE", " 50"}, {"CAROL", " 50"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    int row = static_cast<int>(i) + 3;
    std::string name = lines[i].first + std::string(25 - lines[i].first.size(), ' ');
    EXPECT_EQ(screen.RowTrimmed(row), std::string(14, ' ') + name + "   " + lines[i].second);
    EXPECT_EQ(screen.At(row, 15).fg, 11);
    EXPECT_EQ(screen.At(row, 44).ch, lines[i].second[1]);
  }
  // The caller's record got a new date; its score stayed.
  EXPECT_EQ(bbs.Read("Lorvo.Win"),
            RecordBytes("ANNE", 50, "11-30-2026") + RecordBytes("JOHN SMITH", 120) + RecordBytes("CAROL", 50));
}

TEST(Bulletin, ARecordThatCannotBeWrittenLeavesTheFileAndTheListingAsTheyWere) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/Lorvo.Win";
  const std::string before = RecordBytes("ANNE", 50, "11-30-2026");
  testing_support::WriteFile(path, before);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  int error = 0;
  std::vector<BulletinRecord> table = game::StoreScore(files, "Lorvo.Win", "JOHN SMITH", 30, "12-01-2026", &error);
  EXPECT_EQ(error, pc::doserr::kAccessDenied);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].score, 50);
  EXPECT_EQ(testing_support::ReadFile(path), before);
}

/// One node's closings: each adds 10 to the player file and posts the total.
/// The other nodes are real processes, so locks are waited for in real time,
/// not on the node's manual clock.
void RunNode(const std::string& dir, const std::string& caller, int closings) {
  pc::ManualClock clock;
  pc::Machine machine(clock, dir);
  machine.files().SetLockWait({});
  serial::Driver driver(machine);
  door::Door d(machine, driver, "");
  game_test::LocalCaller(d, caller);
  game::Trivia trivia(d);
  for (int i = 0; i < closings; ++i)
    game::AddToPlayerTotal(machine.files(), game::PlayerFileName(caller), caller, 10, clock.Date(),
                           [&](float total) { trivia.PostScore(total, game::kBulletinFileName); });
}

TEST(Bulletin, NodesClosingAtOnceLoseNoUpdate) {
  TempDir dir;
  constexpr int kClosings = 25;
  std::vector<std::string> callers;
  for (int i = 1; i <= 8; ++i) callers.push_back("PLAYER " + std::to_string(i));
  for (int i = 0; i < 8; ++i) callers.push_back("JOHN SMITH");

  std::vector<pid_t> children;
  for (const std::string& caller : callers) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      try {
        RunNode(dir.path(), caller, kClosings);
      } catch (...) {
        code = 1;
      }
      _exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  pc::DosFiles files(dir.path());
  std::vector<BulletinRecord> table = game::StoreScore(files, "Lorvo.Win", "NOBODY", 0, "12-01-2026");
  table.pop_back();
  std::map<std::string, double> scores;
  for (const BulletinRecord& r : table) {
    std::string name = NamesOf({r}).front();
    EXPECT_EQ(scores.count(name), 0u) << "two records for " << name;
    scores[name] = r.score;
  }
  ASSERT_EQ(scores.size(), 9u);
  for (int i = 1; i <= 8; ++i) {
    std::string name = "PLAYER " + std::to_string(i);
    EXPECT_EQ(scores[name], 10.0 * kClosings) << name;
    game::PlayerFile player;
    ASSERT_EQ(player.Open(files, game::PlayerFileName(name)), 0);
    EXPECT_EQ(player.ReadPlayerRecord(3), door::NumberText(10.0f * kClosings));
  }
  EXPECT_EQ(scores["JOHN SMITH"], 10.0 * kClosings * 8);
  game::PlayerFile shared;
  ASSERT_EQ(shared.Open(files, "JOHTH.DAT"), 0);
  EXPECT_EQ(shared.ReadPlayerRecord(3), door::NumberText(10.0f * kClosings * 8));
}

}  // namespace
