#include "game/season.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "door/number_text.h"
#include "fake_file_system.h"
#include "game/bulletin.h"
#include "game/player_file.h"

namespace game {
namespace {

using testing_support::FakeFileSystem;

constexpr char kDate[] = "11-30-2026";
constexpr char kCopy[] = "/door/Lorvo.Win.2026-11-30";

std::string Player(const std::string& name, const std::string& total = "") {
  std::string bytes = PlayerRecordBytes(name) + PlayerRecordBytes("11-02-2026");
  return total.empty() ? bytes : bytes + PlayerRecordBytes(total);
}

std::string Total(FakeFileSystem& fs, const std::string& file) {
  return PlayerRecordText(fs.ReadFile("/door/" + file).value_or("").substr(2 * kPlayerRecordLength));
}

/// A door's directory in its first season: two players with totals, one without.
struct FirstSeason {
  FakeFileSystem fs;
  const std::string bulletin = BulletinRecordBytes({"JOHN SMITH", 100, "11-02-2026"}) +
                               BulletinRecordBytes({"ANN LEE", 120, "10-01-2026"});
  FirstSeason() {
    fs.MakeDirectory("/door");
    fs.WriteFile("/door/Lorvo.Win", bulletin);
    fs.WriteFile("/door/JOHTH.DAT", Player("JOHN SMITH", " 100"));
    fs.WriteFile("/door/ANNEE.DAT", Player("ANN LEE", " 120"));
    fs.WriteFile("/door/NEWWT.DAT", Player("NEWT"));
  }
};

/// Who comes after the killed reset, and what he posts for JOHN SMITH.
struct Next {
  const char* what;
  std::function<void(pc::DosFiles&)> run;
  float posted_after_reset;  // JOHN SMITH's total in the bulletin once the reset is done
  const char* total_without_reset;  // his total when the reset never began
};
const Next kNext[] = {
    {"the sysop's tool", [](pc::DosFiles& files) { FinishLeftReset(files, kDate); }, 0, " 100"},
    {"a door closing for JOHN SMITH",
     [](pc::DosFiles& files) {
       AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 10, kDate,
                        [&](float total) { StoreScore(files, kBulletinFileName, "JOHN SMITH", total, kDate); });
     },
     10, " 110"},
};

// A reset killed at every call that changes the disk, then the sysop's tool
// or a door: the reset is done whole (the season kept, the bulletin empty but
// for what the door posts, every total 0 but for what it adds) or not at all,
// and no total from before it is posted.
TEST(Season, AResetKilledAnywhereIsFinishedByTheNextRunOfTheToolOrADoor) {
  int points = 0;
  for (const Next& next : kNext) {
    bool killed = true;
    for (int n = 1; killed; ++n) {
      SCOPED_TRACE(std::string(next.what) + ", killed at change " + std::to_string(n));
      FirstSeason season;
      FakeFileSystem& fs = season.fs;
      pc::DosFiles tool(fs, "/door");
      fs.KillAt(n);
      try {
        ResetOutcome outcome = ResetSeason(tool, *PlayerFileCandidates(tool), kDate);
        EXPECT_EQ(outcome.failure, "");
        killed = false;
      } catch (const FakeFileSystem::Killed&) {
        ++points;
      }
      fs.KillAt(0);
      pc::DosFiles after(fs, "/door");
      next.run(after);
      EXPECT_FALSE(ResetMarked(after));
      const std::optional<std::string> copy = fs.ReadFile(kCopy);
      const std::vector<BulletinRecord> records = ReadBulletin(after, kBulletinFileName);
      if (copy) {
        EXPECT_EQ(*copy, season.bulletin);
        EXPECT_EQ(Total(fs, "ANNEE.DAT"), " 0");
        EXPECT_EQ(Total(fs, "JOHTH.DAT"), door::NumberText(next.posted_after_reset));
        ASSERT_EQ(records.size(), next.posted_after_reset == 0 ? 0u : 1u);
        if (!records.empty()) {
          EXPECT_EQ(records[0].score, next.posted_after_reset);
        }
      } else {
        // Killed before its mark was made: nothing of it happened.
        ASSERT_TRUE(killed) << "a reset that ran through kept the season";
        EXPECT_EQ(Total(fs, "ANNEE.DAT"), " 120");
        EXPECT_EQ(Total(fs, "JOHTH.DAT"), next.total_without_reset);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].score, 120);
      }
      EXPECT_EQ(fs.ReadFile("/door/NEWWT.DAT"), Player("NEWT"));
    }
  }
  std::printf("[ measure  ] resets killed at %d points, each finished by the next run or not begun\n", points);
  EXPECT_GT(points, 0);
}

// A reset at work holds every player file and the bulletin: another that
// finds its mark waits for them and then finds nothing left to do.
// A mark that cannot go once the reset is done would have the next run reset
// the new season again: the sysop hears of it, and the reset itself stands.
TEST(Season, AMarkThatCannotGoIsTold) {
  FirstSeason season;
  season.fs.Fail(FakeFileSystem::Step::kRemove, kResetMarkName, EIO, 0);
  pc::DosFiles files(season.fs, "/door");
  const ResetOutcome outcome = ResetSeason(files, {"ANNEE.DAT", "JOHTH.DAT", "NEWWT.DAT"}, kDate);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.totals_reset, 2u);
  EXPECT_EQ(outcome.mark_stays, pc::WriteFailureText(pc::doserr::kGeneralFailure));
  EXPECT_TRUE(ResetMarked(files));
  EXPECT_EQ(Total(season.fs, "JOHTH.DAT"), " 0");
}

TEST(Season, AResetAtWorkIsNotFinishedTwice) {
  FirstSeason season;
  pc::DosFiles files(season.fs, "/door");
  season.fs.WriteFile("/door/Lorvo.Win.reset", "Lorvo.Win.2026-11-30\r\n");
  season.fs.HoldLock("/door/Lorvo.Win");
  files.SetLockWait([&](pc::File& file, bool exclusive) {
    // The reset at work ends: its mark goes, and its locks.
    EXPECT_EQ(season.fs.Remove("/door/Lorvo.Win.reset"), 0);
    season.fs.ReleaseLocks();
    return file.TryLock(exclusive) == 0 ? pc::doserr::kNone : pc::doserr::kLockViolation;
  });
  EXPECT_FALSE(FinishLeftReset(files, kDate));
  EXPECT_EQ(season.fs.ReadFile("/door/Lorvo.Win"), season.bulletin);
  EXPECT_EQ(Total(season.fs, "JOHTH.DAT"), " 100");
}

}  // namespace
}  // namespace game
