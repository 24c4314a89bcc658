/*
 * Checks the winners bulletin from the bytes of one record up to several processes posting at
 * once. Expected files are built with RecordBytes and compared byte for byte, while rankings are
 * compared by names and places. SortedHighestFirst states the ranking as a plain stable sort and
 * RankBulletin is held to it; the step-by-step BulletinRanking is then held to RankBulletin. The
 * screen and line tests run a door and post through Trivia. The last test forks nodes that share
 * one directory and reads their files only after all of them have ended.
 */
#include "game/bulletin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "fake_file_system.h"
#include "game/player_file.h"
#include "game/trivia.h"
#include "game_support.h"
#include "harness.h"
#include "pc/dos_files.h"
#include "test_waiter.h"

namespace {

using game::BulletinRecord;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestBbs;
using testing_support::WriteFile;

// The default date differs from the dates the tests post with, so a record that was rewritten can
// be told from one that was left alone.
std::string RecordBytes(const std::string& name, double score, const std::string& date = "11-01-2026") {
  return testing_support::BulletinBytes(name, score, date);
}

// Only the padding on the right goes; leading spaces stay. For a name of nothing but spaces
// find_last_not_of gives npos, npos + 1 wraps to 0, and the whole name is erased.
std::string NameOf(const BulletinRecord& r) {
  std::string name = r.name;
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::vector<std::string> NamesOf(const std::vector<BulletinRecord>& table) {
  std::vector<std::string> names;
  for (const BulletinRecord& r : table) names.push_back(NameOf(r));
  return names;
}

/// The names of the listing's highest, in order.
std::vector<std::string> NamesOf(const game::BulletinListing& listing) {
  std::vector<std::string> names;
  for (const game::RankedRecord& r : listing.highest) names.push_back(NameOf(r.record));
  return names;
}

/// The bulletin's records in file order.
std::vector<std::string> FileNames(const pc::DosFiles& files) { return NamesOf(game::ReadBulletin(files, "Lorvo.Win")); }

TEST(Bulletin, RecordIsNameScoreAsLittleEndianDoubleAndDate) {
  // A record is 25 + 8 + 10 = 43 bytes. 120.0 is 0x405E000000000000, so its low byte comes first
  // and 5E 40 last. The explicit length 8 is needed because the literal begins with NUL bytes.
  std::string expected = "JOHN SMITH" + std::string(15, ' ') + std::string("\0\0\0\0\0\0\x5E\x40", 8) + "11-30-2026";
  EXPECT_EQ(game::BulletinRecordBytes({"JOHN SMITH", 120.0, "11-30-2026"}), expected);
  // Parsing keeps the padding: the name comes back 25 characters wide, which is why the other
  // tests compare names through NameOf.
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
  game::BulletinListing listing = game::StoreScore(files, "Lorvo.Win", "JOHN SMITH", 30, "11-30-2026");
  EXPECT_EQ(NamesOf(listing), (std::vector<std::string>{"JOHN SMITH"}));
  ASSERT_TRUE(listing.own);
  EXPECT_EQ(listing.own->place, 1u);
  EXPECT_EQ(ReadFile(path), RecordBytes("JOHN SMITH", 30, "11-30-2026"));

  // ANNE is appended behind JOHN SMITH although she scores more: the file keeps the order of first
  // posting, and only the listing is sorted.
  game::StoreScore(files, "Lorvo.Win", "ANNE", 50, "11-30-2026");
  listing = game::StoreScore(files, "Lorvo.Win", "JOHN SMITH", 40, "12-01-2026");
  EXPECT_EQ(NamesOf(listing), (std::vector<std::string>{"ANNE", "JOHN SMITH"}));
  EXPECT_EQ(listing.own->place, 2u);
  EXPECT_EQ(listing.count, 2u);
  // JOHN SMITH's 30 became 40 in his old slot, so he is still first in the file while the listing
  // has him second.
  EXPECT_EQ(ReadFile(path), RecordBytes("JOHN SMITH", 40, "12-01-2026") + RecordBytes("ANNE", 50, "11-30-2026"));

  // Names match with spaces around them removed, and case counts.
  WriteFile(path, RecordBytes("BOB", 10) + RecordBytes("  CAROL", 20));
  // The match ignores the surrounding spaces, but the record is written with the name as posted,
  // so BOB's slot now holds the name with its two leading spaces.
  game::StoreScore(files, "Lorvo.Win", "  BOB", 11, "12-02-2026");
  game::StoreScore(files, "Lorvo.Win", "CAROL  ", 21, "12-02-2026");
  game::StoreScore(files, "Lorvo.Win", "bob", 5, "12-02-2026");
  EXPECT_EQ(ReadFile(path), RecordBytes("  BOB", 11, "12-02-2026") + RecordBytes("CAROL  ", 21, "12-02-2026") +
                                RecordBytes("bob", 5, "12-02-2026"));

  // A name longer than 25 characters is found again: the caller keeps one record.
  const std::string long_name = "BARTHOLOMEW MONTGOMERY FITZWILLIAM";
  // An empty file, unlike the absent one above. The name has 34 characters and the file holds 25
  // of them, so the second posting finds its record only if the comparison uses the cut name.
  WriteFile(path, "");
  game::StoreScore(files, "Lorvo.Win", long_name, 10, "12-02-2026");
  listing = game::StoreScore(files, "Lorvo.Win", long_name, 20, "12-03-2026");
  ASSERT_EQ(listing.count, 1u);
  EXPECT_EQ(ReadFile(path), RecordBytes(long_name.substr(0, 25), 20, "12-03-2026"));
}

/// The ranking by its definition: a stable sort, highest first, a total that
/// is not a number last.
std::vector<BulletinRecord> SortedHighestFirst(std::vector<BulletinRecord> table) {
  // Every comparison with NaN is false, which would break the ordering std::stable_sort requires.
  // Taken as minus infinity, a NaN sorts below every finite score.
  auto key = [](double score) { return std::isnan(score) ? -HUGE_VAL : score; };
  // Stability is what keeps equal scores in file order; std::sort would give no such promise.
  std::stable_sort(table.begin(), table.end(),
                   [&](const BulletinRecord& a, const BulletinRecord& b) { return key(a.score) > key(b.score); });
  return table;
}

TEST(Bulletin, EveryRecordRankedIsHighestFirstWithEqualScoresInFileOrder) {
  std::vector<BulletinRecord> table = {{"ANNE", 50, ""}, {"BOB", 120, ""}, {"CAROL", 50, ""},
                                       {"DAVE", 0, ""},  {"EVE", 120, ""}, {"FRED", 70, ""}};
  // No caller is given and the limit equals the table's size, so nothing is cut off and the whole
  // order can be compared.
  game::BulletinListing listing = game::RankBulletin(table, std::nullopt, table.size());
  EXPECT_EQ(NamesOf(listing), (std::vector<std::string>{"BOB", "EVE", "FRED", "ANNE", "CAROL", "DAVE"}));
  // Equal scores do not share a place: BOB and EVE, both at 120, stand 1st and 2nd, so the last of
  // six records is 6th.
  EXPECT_EQ(listing.highest.back().place, 6u);
}

TEST(Bulletin, MoreThanAHundredRecordsAreAllKeptAndTheHundredHighestListed) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  std::string bytes;
  // PLAYER i scores i, so the file runs from lowest to highest, the reverse of the listing.
  for (int i = 1; i <= 150; ++i) bytes += RecordBytes("PLAYER " + std::to_string(i), i);
  WriteFile(dir.path() + "/Lorvo.Win", bytes);
  game::BulletinListing listing = game::StoreScore(files, "Lorvo.Win", "NEWCOMER", 20.5, "12-01-2026");
  // The old 150 records must be byte for byte the same, with the newcomer behind them: the limit
  // of a hundred applies to the listing and not to the file.
  EXPECT_EQ(ReadFile(dir.path() + "/Lorvo.Win"), bytes + RecordBytes("NEWCOMER", 20.5, "12-01-2026"));
  EXPECT_EQ(listing.count, 151u);
  ASSERT_EQ(listing.highest.size(), 100u);
  EXPECT_EQ(NamesOf(listing).front(), "PLAYER 150");
  // The hundredth from the top is 150 - 99 = 51.
  EXPECT_EQ(NamesOf(listing).back(), "PLAYER 51");
  EXPECT_EQ(listing.highest.back().place, 100u);
  ASSERT_TRUE(listing.own);
  EXPECT_EQ(NameOf(listing.own->record), "NEWCOMER");
  EXPECT_EQ(listing.own->place, 131u);  // below 150 down to 21
}

TEST(Bulletin, TheListingIsTheSortedFilesHeadAndTheOwnPlaceIsWhereHeStands) {
  // Totals from a few values, so that equal totals cross the hundredth place.
  std::vector<BulletinRecord> records;
  // The scores cycle through 0, 20, 40, 60, 10, 30, 50. There are 37 records at 60 and 37 at 50,
  // so the 40s begin at place 75; with P9 changed below they end at place 110, and a cut at 100
  // falls inside a run of equal scores.
  for (int i = 0; i < 260; ++i) records.push_back({"P" + std::to_string(i), static_cast<double>((i * 37) % 7 * 10), ""});
  records[5].score = std::nan("");  // a total that is not a number ranks last
  // Very low but still a number, so it must rank above the NaN: P9 is 259th and P5 260th.
  records[9].score = -1e300;
  const std::vector<BulletinRecord> sorted = SortedHighestFirst(records);
  // Finds the record by its name, which is unique here, and counts places from 1. A result of 0
  // would mean the name is missing and can equal no real place.
  auto place_in_sorted = [&](size_t own) {
    for (size_t k = 0; k < sorted.size(); ++k)
      if (sorted[k].name == records[own].name) return k + 1;
    return size_t{0};
  };
  EXPECT_EQ(sorted.back().name, "P5");
  EXPECT_EQ(sorted[sorted.size() - 2].name, "P9");
  // The limits cover a single line, a cut inside equal scores, one less than the table, exactly
  // the table, and more than it holds.
  for (size_t listed : {size_t{1}, size_t{100}, size_t{259}, size_t{260}, size_t{400}}) {
    // The caller is absent, first in the file, the NaN, the lowest number, in the middle or last.
    // P0, with a score of 0, has 220 records above it, so its place 221 must be found even when
    // only one line is listed.
    for (std::optional<size_t> own : std::vector<std::optional<size_t>>{std::nullopt, 0, 5, 9, 130, 259}) {
      SCOPED_TRACE("listed " + std::to_string(listed) + ", own " + (own ? std::to_string(*own) : "none"));
      game::BulletinListing listing = game::RankBulletin(records, own, listed);
      EXPECT_EQ(listing.count, records.size());
      ASSERT_EQ(listing.highest.size(), std::min(listed, records.size()));
      for (size_t k = 0; k < listing.highest.size(); ++k) {
        EXPECT_EQ(listing.highest[k].record.name, sorted[k].name) << k;
        EXPECT_EQ(listing.highest[k].place, k + 1);
      }
      // This must stop the test on a mismatch, since the lines below read through the optional.
      ASSERT_EQ(listing.own.has_value(), own.has_value());
      if (own) {
        EXPECT_EQ(listing.own->record.name, records[*own].name);
        EXPECT_EQ(listing.own->place, place_in_sorted(*own));
      }
    }
  }
}

TEST(Bulletin, ARankingThatMeetsTheCallerOnTheWayRanksTheFileWithHisNewTotal) {
  // As the store ranks the file in the walk that finds the caller: his record
  // placed where the walk meets it, or after the last, must rank as the file
  // will stand once his total is written.
  std::vector<BulletinRecord> records;
  for (int i = 0; i < 260; ++i) records.push_back({"P" + std::to_string(i), static_cast<double>((i * 37) % 7 * 10), ""});
  records[5].score = std::nan("");
  records[9].score = -1e300;
  for (size_t listed : {size_t{1}, size_t{100}, size_t{260}}) {
    for (std::optional<size_t> met : std::vector<std::optional<size_t>>{std::nullopt, 0, 5, 9, 130, 259}) {
      // Apart from 1e9, which beats everything, each total equals one already in the table, so the
      // outcome hangs on file order. A total of 60 met at record 0 is 1st, but appended after the
      // last record it comes behind the 37 others and is 38th.
      for (double total : {std::nan(""), -1e300, 0.0, 30.0, 60.0, 1e9}) {
        SCOPED_TRACE("listed " + std::to_string(listed) + ", met at " + (met ? std::to_string(*met) : "none") +
                     ", total " + std::to_string(total));
        BulletinRecord mine{"CALLER", total, ""};
        std::vector<BulletinRecord> stored = records;
        // For a caller not in the table the size is taken before push_back, so it is the index his
        // appended record will get.
        size_t own = met ? *met : stored.size();
        if (met) stored[own] = mine; else stored.push_back(mine);
        // The wanted result comes from ranking the finished table, which the test before this one
        // checks against the plain sort.
        game::BulletinListing want = game::RankBulletin(stored, own, listed);

        // The new record is handed over before the walk starts, while its position is still
        // unknown; AddOwn later marks that position.
        game::BulletinRanking ranking = game::BulletinRanking::WithOwnToCome(mine, listed);
        // At the caller's slot AddOwn stands in for Add, so his old total never enters the
        // ranking. When he is not met, AddOwn is not called and Finish has to place him last,
        // giving a count of 261 instead of 260.
        for (size_t k = 0; k < records.size(); ++k) {
          if (met && k == *met)
            ranking.AddOwn();
          else
            ranking.Add(records[k]);
        }
        game::BulletinListing got = ranking.Finish();
        EXPECT_EQ(got.count, want.count);
        ASSERT_EQ(got.highest.size(), want.highest.size());
        for (size_t k = 0; k < got.highest.size(); ++k) EXPECT_EQ(got.highest[k].record.name, want.highest[k].record.name) << k;
        ASSERT_TRUE(got.own.has_value());
        EXPECT_EQ(got.own->place, want.own->place);
        EXPECT_EQ(got.own->record.name, "CALLER");
      }
    }
  }
}

TEST(Bulletin, AShowingReadsTheFileOnce) {
  // Three blocks of records; the caller's in the middle, or none at all.
  std::string bytes;
  // 3000 records of 43 bytes make 129000 bytes.
  for (int i = 0; i < 3000; ++i)
    bytes += game::BulletinRecordBytes({"P" + std::to_string(i), static_cast<double>(i % 50), "12-01-2026"});
  // P1500 takes the path that replaces a record, NEW CALLER the one that appends.
  for (const char* caller : {"P1500", "NEW CALLER"}) {
    SCOPED_TRACE(caller);
    testing_support::FakeFileSystem fs;
    fs.MakeDirectory("/bbs");
    fs.WriteFile("/bbs/Lorvo.Win", bytes);
    pc::DosFiles files(fs, "/bbs");
    game::BulletinListing listing = game::StoreScore(files, game::kBulletinFileName, caller, 45, "12-02-2026");
    // Adds up the sizes of the reads the fake file system logged; writes are left out.
    uint64_t read = 0;
    for (const auto& access : fs.accesses())
      if (access.op == testing_support::FakeFileSystem::Access::Op::kRead) read += access.size;
    // The walk's blocks, and at most the one record the write looks at before it replaces it.
    EXPECT_GE(read, bytes.size());
    // The ceiling is 129000 plus one record. A second pass over the file, for instance to rank it
    // after the write, would come to about 258000 and fail here.
    EXPECT_LE(read, bytes.size() + game::kBulletinRecordLength);
    ASSERT_TRUE(listing.own.has_value());
    EXPECT_EQ(listing.own->record.score, 45);
  }
}

TEST(Bulletin, APartialRecordAtTheEndIsIgnored) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/Lorvo.Win";
  const std::string two = RecordBytes("ANNE", 50) + RecordBytes("BOB", 60);
  // Ten bytes are too few for a record of 43, so they must not show up as a caller.
  WriteFile(path, two + "TAIL JUNK!");

  game::StoreScore(files, "Lorvo.Win", "BOB", 70, "12-01-2026");
  EXPECT_EQ(FileNames(files), (std::vector<std::string>{"ANNE", "BOB"}));
  // Replacing BOB's record touches only his 43 bytes, and the ten stray ones behind it stay.
  EXPECT_EQ(ReadFile(path), RecordBytes("ANNE", 50) + RecordBytes("BOB", 70, "12-01-2026") + "TAIL JUNK!");

  // A new caller's record takes the partial record's place.
  game::BulletinListing listing = game::StoreScore(files, "Lorvo.Win", "CAROL", 10, "12-01-2026");
  EXPECT_EQ(NamesOf(listing), (std::vector<std::string>{"BOB", "ANNE", "CAROL"}));
  EXPECT_EQ(FileNames(files), (std::vector<std::string>{"ANNE", "BOB", "CAROL"}));
  // CAROL's record starts at byte 86, after the two whole records. Appended at the file's real end
  // it would start at byte 96, and every later record would be read out of step.
  EXPECT_EQ(ReadFile(path), RecordBytes("ANNE", 50) + RecordBytes("BOB", 70, "12-01-2026") +
                                RecordBytes("CAROL", 10, "12-01-2026"));
}

TEST(Bulletin, HeadingAndListingOnTheScreen) {
  TestBbs bbs;
  bbs.Write("Lorvo.Win", RecordBytes("ANNE", 50) + RecordBytes("JOHN SMITH", 120) + RecordBytes("CAROL", 50));
  int status = bbs.RunDoor([&](door::Door& d) {
    game_test::LocalCaller(d, "ANNE");
    // Puts the output at the top of an empty screen, so that the rows below can be counted from 1.
    d.ClearScreens();
    game::Trivia trivia(d);
    trivia.ShowBulletinHeading();
    // The total equals the one ANNE already has, so the posting changes only her date.
    trivia.PostScore(50, game::kBulletinFileName);
  });
  ASSERT_EQ(status, 0);
  const pc::Screen& screen = bbs.screen();
  const std::string heading = "TEST BBS LORVO TRIVIA WINNERS AS OF 11-30-2026";
  // Columns count from 1, so a text that starts in column n has n - 1 spaces before it.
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
    // 14 + 25 + 3 = 42 columns come first. The number text starts in column 43 with its leading
    // space, so the first digit is in column 44, where the character check looks.
    EXPECT_EQ(screen.RowTrimmed(row), std::string(14, ' ') + name + "   " + lines[i].second);
    EXPECT_EQ(screen.At(row, 15).fg, 11);
    EXPECT_EQ(screen.At(row, 44).ch, lines[i].second[1]);
  }
  // The caller's record got a new date; its score stayed.
  EXPECT_EQ(bbs.Read("Lorvo.Win"),
            RecordBytes("ANNE", 50, "11-30-2026") + RecordBytes("JOHN SMITH", 120) + RecordBytes("CAROL", 50));
}

TEST(Bulletin, ACallerBelowTheHundredthSeesHisOwnLineWithHisPlace) {
  // With 5 the caller falls below the hundred listed and gets a line of his own; with 1000 he is
  // among them.
  for (double total : {5.0, 1000.0}) {
    SCOPED_TRACE(total);
    TestBbs bbs;
    host::LinePeer& caller = bbs.AttachCaller(1);
    std::string bytes;
    // The caller's record sits between PLAYER 75 and PLAYER 76, so he comes before PLAYER 100 in
    // the file. That settles the tie at 1000.
    for (int i = 1; i <= 75; ++i) bytes += RecordBytes("PLAYER " + std::to_string(i), i * 10);
    bytes += RecordBytes("JOHN SMITH", 0);
    for (int i = 76; i <= 150; ++i) bytes += RecordBytes("PLAYER " + std::to_string(i), i * 10);
    bbs.Write("Lorvo.Win", bytes);
    int status = bbs.RunDoor([&](door::Door& d) {
      testing_support::PrepareRemoteCall(d, 1, 2400, 0);
      game::Trivia trivia(d);
      trivia.PostScore(total, game::kBulletinFileName);
    });
    ASSERT_EQ(status, 0);
    const std::string& got = caller.received();
    size_t lines = 0;
    // Counts the player lines in the text sent to the caller. His own name does not contain the
    // word, so he is not counted.
    for (size_t at = got.find("PLAYER "); at != std::string::npos; at = got.find("PLAYER ", at + 1)) ++lines;
    // At 1000 he takes one of the hundred lines himself, which leaves 99 for the players.
    EXPECT_EQ(lines, total == 5 ? 100u : 99u);  // only the hundred highest go down the line
    const std::string john = "JOHN SMITH" + std::string(15, ' ') + "   " + door::NumberText(total) + "\r\n";
    if (total == 5) {
      // Last of 151, his place before his line, the name in column 15.
      EXPECT_EQ(got.substr(got.size() - 8 - 6 - john.size()), std::string(8, ' ') + "#151  " + john);
      // The line's own CR LF moved the cursor down, so the text is one row above it; the two
      // characters are cut from the expected line for the same reason.
      EXPECT_EQ(bbs.screen().RowTrimmed(bbs.screen().Row() - 1),
                std::string(8, ' ') + "#151  " + john.substr(0, john.size() - 2));
      // PLAYER 51 with 510 is the hundredth, so PLAYER 50 is the first one left out.
      EXPECT_EQ(got.find("PLAYER 50 "), std::string::npos);
    } else {
      // 1000 is the 51st: in its place among the others, and no line more.
      EXPECT_EQ(got.find('#'), std::string::npos);
      size_t at = got.find(john);
      ASSERT_NE(at, std::string::npos);
      // PLAYER 101 to PLAYER 150 have more than 1000, which puts fifty lines before his. PLAYER
      // 100 also has 1000 but comes later in the file, so it follows him.
      EXPECT_LT(got.find("PLAYER 101 "), at);
      EXPECT_GT(got.find("PLAYER 100 "), at);
    }
  }
}

TEST(Bulletin, ARecordThatCannotBeWrittenLeavesTheFileAndTheListingAsTheyWere) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/Lorvo.Win";
  const std::string before = RecordBytes("ANNE", 50, "11-30-2026");
  testing_support::WriteFile(path, before);
  // Read permission stays, so the bulletin can still be listed while the write is refused.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  int error = 0;
  game::BulletinListing listing = game::StoreScore(files, "Lorvo.Win", "JOHN SMITH", 30, "12-01-2026", &error);
  EXPECT_EQ(error, pc::doserr::kAccessDenied);
  ASSERT_EQ(listing.highest.size(), 1u);
  EXPECT_EQ(listing.highest[0].record.score, 50);
  // The listing describes the file as it stands. His record is not in it, so he has no place.
  EXPECT_FALSE(listing.own);
  EXPECT_EQ(testing_support::ReadFile(path), before);
}

/// One node's closings: each adds 10 to the player file and posts the total.
/// The other nodes are real processes, so locks are waited for in real time,
/// not on the node's manual clock.
void RunNode(const std::string& dir, const std::string& caller, int closings) {
  pc::ManualClock clock;
  testing_support::TestWaiter waiter(clock);
  pc::Machine machine(clock, waiter, dir);
  machine.files().SetLockWait({});
  serial::Driver driver(machine);
  door::Door d(machine, driver, "");
  game_test::LocalCaller(d, caller);
  game::Trivia trivia(d);
  // The total is posted from the callback that receives it. For a name shared by several nodes the
  // postings must reach the bulletin in the order of the totals: were 1990 written after 2000, the
  // bulletin would end at 1990.
  for (int i = 0; i < closings; ++i)
    game::AddToPlayerTotal(machine.files(), game::PlayerFileName(caller), caller, 10, clock.Date(),
                           [&](float total) { trivia.PostScore(total, game::kBulletinFileName); });
}

// Eight nodes have a name each and compete only for the bulletin. Eight more share JOHN SMITH and
// also compete for one player file, where a lost read and write would leave the total short.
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
      // An exception must not leave this block, or the child would carry on inside its copy of the
      // test runner. It becomes an exit code the parent can check.
      try {
        RunNode(dir.path(), caller, kClosings);
      } catch (...) {
        code = 1;
      }
      // Ends the child without unwinding the stack or running exit handlers, so its copy of the
      // TempDir is not destroyed while other nodes still use the directory.
      _exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  pc::DosFiles files(dir.path());
  std::vector<BulletinRecord> table = game::ReadBulletin(files, "Lorvo.Win");
  std::map<std::string, double> scores;
  for (const BulletinRecord& r : table) {
    std::string name = NamesOf({r}).front();
    // Looked up before the map entry is written, since the assignment below would silently merge
    // two records of one name.
    EXPECT_EQ(scores.count(name), 0u) << "two records for " << name;
    scores[name] = r.score;
  }
  // Eight separate names and the shared one.
  ASSERT_EQ(scores.size(), 9u);
  for (int i = 1; i <= 8; ++i) {
    std::string name = "PLAYER " + std::to_string(i);
    // 25 closings of 10 make 250.
    EXPECT_EQ(scores[name], 10.0 * kClosings) << name;
    game::PlayerFile player;
    ASSERT_EQ(player.Open(files, game::PlayerFileName(name)), 0);
    EXPECT_EQ(player.ReadPlayerRecord(3), door::NumberText(10.0f * kClosings));
  }
  // Eight nodes with 25 closings of 10 each make 2000; one lost update would leave it at 1990 or
  // less.
  EXPECT_EQ(scores["JOHN SMITH"], 10.0 * kClosings * 8);
  game::PlayerFile shared;
  // The file name is written out instead of taken from PlayerFileName, so this also pins the name
  // that JOHN SMITH's file must have.
  ASSERT_EQ(shared.Open(files, "JOHTH.DAT"), 0);
  EXPECT_EQ(shared.ReadPlayerRecord(3), door::NumberText(10.0f * kClosings * 8));
}

}  // namespace
