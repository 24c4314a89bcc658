#include "daily/month_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "fake_file_system.h"
#include "harness.h"
#include "pc/dos_files.h"

namespace {

using daily::Attempt;
using daily::Boards;
using daily::MonthFile;
using daily::PlayerMonth;
using daily::StartOutcome;
using testing_support::FakeFileSystem;

constexpr daily::Month kMonth{2026, 11};

StartOutcome Start(MonthFile& file, const std::string& name, unsigned day, std::optional<PlayerMonth>* found = nullptr) {
  int error = 0;
  StartOutcome outcome = file.Start(name, day, true, found, &error);
  EXPECT_EQ(error, 0) << name;
  return outcome;
}

void Play(MonthFile& file, const std::string& name, unsigned day, uint16_t score) {
  ASSERT_EQ(Start(file, name, day), StartOutcome::kStarted) << name;
  ASSERT_EQ(file.Record(name, day, score, true), 0) << name;
}

std::vector<std::pair<std::string, uint32_t>> Lines(const std::vector<daily::BoardLine>& board) {
  std::vector<std::pair<std::string, uint32_t>> lines;
  for (const daily::BoardLine& l : board) lines.emplace_back(l.name, l.score);
  return lines;
}

TEST(MonthFile, TheBoardsAndPlacesFollowTheScoresAsTheyArrive) {
  testing_support::TempDir dir;
  pc::DosFiles files(dir.path());
  MonthFile file(files, kMonth, 64);
  // Twelve players on the 3rd: PLAYER 0 scores 0, PLAYER 1 scores 10...
  for (int i = 0; i < 12; ++i) Play(file, "PLAYER " + std::to_string(i), 3, static_cast<uint16_t>(10 * i));
  Play(file, "EVEN", 3, 60);  // as PLAYER 6: the same place
  Boards boards;
  ASSERT_EQ(file.ReadBoards(3, "PLAYER 1", boards), 0);
  ASSERT_EQ(boards.today.size(), 10u);
  EXPECT_EQ(boards.today[0].name, "PLAYER 11");
  EXPECT_EQ(boards.today[0].place, 1u);
  EXPECT_EQ(boards.players_today, 13u);
  // Equal scores share a place: PLAYER 6 and EVEN are both 6th.
  EXPECT_EQ(boards.today[5].score, 60u);
  EXPECT_EQ(boards.today[6].score, 60u);
  EXPECT_EQ(boards.today[5].place, 6u);
  EXPECT_EQ(boards.today[6].place, 6u);
  EXPECT_EQ(boards.today[7].place, 8u);
  // Below the board, the caller's own place from the counts of scores.
  ASSERT_TRUE(boards.own);
  EXPECT_EQ(boards.own->score, 10u);
  EXPECT_EQ(boards.own->place, 12u);

  // The month: sums of days; equal sums rank by fewer days played.
  Play(file, "PLAYER 1", 4, 100);   // 110 in two days
  Play(file, "PLAYER 10", 4, 10);   // 110 in two days
  ASSERT_EQ(file.ReadBoards(4, "NOBODY", boards), 0);
  EXPECT_FALSE(boards.own);
  EXPECT_EQ(Lines(boards.today), (std::vector<std::pair<std::string, uint32_t>>{{"PLAYER 1", 100}, {"PLAYER 10", 10}}));
  ASSERT_GE(boards.month.size(), 3u);
  EXPECT_EQ(boards.month[0].name, "PLAYER 11");
  EXPECT_EQ(boards.month[1].score, 110u);  // PLAYER 11 (110, 1 day) already first
  EXPECT_EQ(boards.month[1].days, 2u);
  EXPECT_EQ(boards.month[2].days, 2u);
  EXPECT_EQ(boards.month[0].days, 1u);
}

TEST(MonthFile, OneAttemptADayWhateverTheNamesSpacesOrLength) {
  testing_support::TempDir dir;
  pc::DosFiles files(dir.path());
  MonthFile file(files, kMonth, 64);
  ASSERT_EQ(Start(file, "JOHN SMITH", 30), StartOutcome::kStarted);
  ASSERT_EQ(file.Record("JOHN SMITH", 30, 25, false), 0);
  for (const char* again : {"JOHN SMITH", "  JOHN SMITH  "}) {
    std::optional<PlayerMonth> found;
    EXPECT_EQ(Start(file, again, 30, &found), StartOutcome::kAlreadyPlayed) << again;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->On(30).score, 25);
    EXPECT_EQ(found->On(30).attempt, Attempt::kStarted);  // never finished: the score so far stands
  }
  // Names are told apart as the bulletin does: cut to 25, case counting.
  EXPECT_EQ(Start(file, "A VERY LONG NAME INDEED, LONGER", 30), StartOutcome::kStarted);
  EXPECT_EQ(Start(file, "A VERY LONG NAME INDEED, LONGER STILL", 30), StartOutcome::kAlreadyPlayed);
  EXPECT_EQ(Start(file, "john smith", 30), StartOutcome::kStarted);
  EXPECT_EQ(Start(file, "JOHN SMITH", 29), StartOutcome::kStarted);  // another day
  std::optional<PlayerMonth> john = file.Find("JOHN SMITH");
  ASSERT_TRUE(john);
  EXPECT_EQ(john->days, 2u);
  EXPECT_EQ(john->total, 25u);
  // A score never falls: a late, lower one keeps the higher.
  ASSERT_EQ(file.Record("JOHN SMITH", 30, 5, true), 0);
  EXPECT_EQ(file.Find("JOHN SMITH")->On(30).score, 25);
  EXPECT_EQ(file.Find("JOHN SMITH")->On(30).attempt, Attempt::kFinished);
}

TEST(MonthFile, AFullFileSaysSoAndAPlayerRemovedLeavesTheBoards) {
  testing_support::TempDir dir;
  pc::DosFiles files(dir.path());
  MonthFile file(files, kMonth, 4, 4);  // a table that may not grow
  for (int i = 0; i < 4; ++i) Play(file, "P" + std::to_string(i), 1, static_cast<uint16_t>(i * 10));
  int error = 0;
  EXPECT_EQ(file.Start("ONE TOO MANY", 1, true, nullptr, &error), StartOutcome::kNoRoom);
  bool removed = false;
  ASSERT_EQ(file.Remove("P3", removed), 0);
  EXPECT_TRUE(removed);
  Boards boards;
  ASSERT_EQ(file.ReadBoards(1, "P0", boards), 0);
  EXPECT_EQ(Lines(boards.today), (std::vector<std::pair<std::string, uint32_t>>{{"P2", 20}, {"P1", 10}, {"P0", 0}}));
  EXPECT_EQ(boards.players_today, 3u);
  EXPECT_EQ(boards.own->place, 3u);
  EXPECT_EQ(boards.month.size(), 3u);
  // The others are still found past the removed one's record, and he may come back.
  for (const char* name : {"P0", "P1", "P2"}) EXPECT_TRUE(file.Find(name)) << name;
  EXPECT_EQ(Start(file, "P3", 1), StartOutcome::kStarted);
}

/// Everything a month's file tells, as one text: each player's month, as
/// the walk over the table and the search by his name find it, and both boards.
std::string Summary(MonthFile& file) {
  std::vector<PlayerMonth> players;
  EXPECT_EQ(file.ReadPlayers(players), 0);
  std::map<std::string, std::string> lines;
  for (const PlayerMonth& p : players) {
    std::optional<PlayerMonth> found = file.Find(p.name);
    std::string line = p.name + (found && found->total == p.total ? " found" : " lost") + " total " +
                       std::to_string(p.total) + " days " + std::to_string(p.days);
    for (unsigned d : {1u, 2u})
      line += " d" + std::to_string(d) + "=" + std::to_string(p.On(d).score) + "/" +
              std::to_string(static_cast<int>(p.On(d).attempt));
    lines[p.name] = line;
  }
  std::string text;
  for (const auto& [name, line] : lines) text += line + "\n";
  for (unsigned d : {1u, 2u}) {
    Boards boards;
    EXPECT_EQ(file.ReadBoards(d, "A", boards), 0);
    text += "day " + std::to_string(d) + " players " + std::to_string(boards.players_today) + ":";
    for (const daily::BoardLine& l : boards.today) text += " " + l.name + "=" + std::to_string(l.score) + "#" + std::to_string(l.place);
    text += boards.own ? " own #" + std::to_string(boards.own->place) : " no own";
    text += "\nmonth:";
    for (const daily::BoardLine& l : boards.month) text += " " + l.name + "=" + std::to_string(l.score) + "/" + std::to_string(l.days);
    text += "\n";
  }
  return text;
}

TEST(MonthFile, TheTableStartsSmallAndDoublesAsPlayersComeWithEveryBoardAsIfItHadNot) {
  // The same month twice: in a table of 4 records that doubles as players
  // come, and in one made large enough at once. Every score differs, so the
  // boards have one order only.
  FakeFileSystem fs;
  fs.MakeDirectory("/small");
  fs.MakeDirectory("/large");
  pc::DosFiles small_files(fs, "/small"), large_files(fs, "/large");
  MonthFile small(small_files, kMonth, 4), large(large_files, kMonth, 1024);
  auto records = [&] {
    return fs.ReadFile("/small/" + daily::MonthFileName(kMonth))->size() / daily::kMonthRecordLength;
  };
  uint16_t score = 0;
  auto play = [&](const std::string& name, unsigned day) {
    ++score;
    for (MonthFile* file : {&small, &large}) Play(*file, name, day, score);
  };
  play("PLAYER 0", 1);
  EXPECT_EQ(records(), daily::kRecordsBeforePlayers + 4u);  // made whole, its table too
  for (int i = 1; i < 150; ++i) play("PLAYER " + std::to_string(i), 1 + static_cast<unsigned>(i % 2));
  // More than half of 256 would be taken by the 129th: 512 records of table.
  EXPECT_EQ(records(), daily::kRecordsBeforePlayers + 512u);
  // The removed ones' records are left out of the next table.
  for (int i = 0; i < 150; i += 3) {
    bool removed = false;
    for (MonthFile* file : {&small, &large}) ASSERT_EQ(file->Remove("PLAYER " + std::to_string(i), removed), 0);
  }
  for (int i = 150; i < 300; ++i) play("PLAYER " + std::to_string(i), 2);
  for (int i = 0; i < 150; i += 10) play("PLAYER " + std::to_string(i), 2);  // a second day, or a return
  EXPECT_EQ(records(), daily::kRecordsBeforePlayers + 1024u);
  EXPECT_EQ(Summary(small), Summary(large));
  std::vector<PlayerMonth> players;
  ASSERT_EQ(small.ReadPlayers(players), 0);
  EXPECT_EQ(players.size(), 100u + 150u + 5u);  // 150 less 50 removed, 150 new, 5 of the removed back
  for (const char* name : {"PLAYER 0", "PLAYER 1", "PLAYER 3", "PLAYER 299"}) {
    SCOPED_TRACE(name);
    std::optional<PlayerMonth> in_small = small.Find(name), in_large = large.Find(name);
    ASSERT_EQ(in_small.has_value(), in_large.has_value());
    if (in_small) {
      EXPECT_EQ(in_small->total, in_large->total);
    }
  }
  EXPECT_FALSE(small.Find("PLAYER 3"));  // removed, never back
}

TEST(MonthFile, AKillAtEveryChangeLeavesEachStepWholeOrNotBegun) {
  using Step = std::function<void(MonthFile&)>;
  auto start = [](const std::string& name, unsigned day) {
    return [=](MonthFile& f) {
      int e = 0;
      f.Start(name, day, true, nullptr, &e);
    };
  };
  auto record = [](const std::string& name, unsigned day, uint16_t score, bool finished) {
    return [=](MonthFile& f) { f.Record(name, day, score, finished); };
  };
  struct Case {
    const char* what;
    uint32_t first_records;
    std::vector<Step> before;  // played without a kill
    std::vector<Step> steps;   // each killed at each of its changes
    uint32_t grown_to;         // the table at the end
  };
  std::vector<Step> thirty_two;
  for (uint16_t i = 0; i < 32; ++i) {
    thirty_two.push_back(start("PLAYER " + std::to_string(i), 1));
    thirty_two.push_back(record("PLAYER " + std::to_string(i), 1, static_cast<uint16_t>(i + 1), true));
  }
  const Case cases[] = {
      {"four callers' games, a removal and a return, in a table of two that doubles at B's start and again, "
       "past the removed B, at C's or D's",
       2,
       {},
       {start("A", 1), record("A", 1, 10, false), start("B", 1), record("A", 1, 30, true), record("B", 1, 20, true),
        start("A", 2),
        [](MonthFile& f) {
          bool removed = false;
          f.Remove("B", removed);
        },
        record("A", 2, 15, true), start("C", 2), record("C", 2, 25, true), start("D", 2), record("D", 2, 5, true),
        start("B", 2)},
       8},
      {"the 33rd player of a table of 64, whose players move to their places in one of 128",
       64,
       thirty_two,
       {start("NEWCOMER", 1), record("NEWCOMER", 1, 100, true)},
       128},
  };
  const std::string path = "/bbs/" + daily::MonthFileName(kMonth);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A board's files after the steps before, and a month's file on them.
    struct Board {
      explicit Board(const Case& c) : file(files, kMonth, c.first_records) {
        fs.MakeDirectory("/bbs");
        for (const Step& step : c.before) step(file);
      }
      FakeFileSystem fs;
      pc::DosFiles files{fs, "/bbs"};
      MonthFile file;
    };
    std::vector<std::string> after;  // the summary after each number of steps
    {
      Board board(c);
      after.push_back(Summary(board.file));
      for (const Step& step : c.steps) {
        step(board.file);
        after.push_back(Summary(board.file));
      }
      EXPECT_EQ(board.fs.ReadFile(path)->size(),
                (daily::kRecordsBeforePlayers + c.grown_to) * daily::kMonthRecordLength);
    }
    int kills = 0;
    for (int n = 1;; ++n) {
      Board board(c);
      size_t done = 0;
      board.fs.KillAt(n);
      try {
        for (; done < c.steps.size(); ++done) c.steps[done](board.file);
      } catch (const FakeFileSystem::Killed&) {
        ++kills;
      }
      board.fs.KillAt(0);
      if (done == c.steps.size()) break;
      SCOPED_TRACE("killed at change " + std::to_string(n) + ", in step " + std::to_string(done + 1));
      // No torn record: the file holds whole records only.
      if (std::optional<std::string> bytes = board.fs.ReadFile(path)) {
        EXPECT_EQ(bytes->size() % daily::kMonthRecordLength, 0u);
      }
      // The next opener finds the step whole or not begun, never half of it.
      const std::string now = Summary(board.file);
      EXPECT_TRUE(now == after[done] || now == after[done + 1]) << now << "\nwanted\n"
                                                                << after[done] << "or\n"
                                                                << after[done + 1];
      // And the rest of the games go on from there to the same end, leaving
      // nothing a growth stopped short made past the table.
      for (size_t k = done + (now == after[done + 1] ? 1 : 0); k < c.steps.size(); ++k) c.steps[k](board.file);
      EXPECT_EQ(Summary(board.file), after.back());
      EXPECT_EQ(board.fs.ReadFile(path)->size(),
                (daily::kRecordsBeforePlayers + c.grown_to) * daily::kMonthRecordLength);
    }
    EXPECT_GT(kills, 20);
  }
}

}  // namespace
