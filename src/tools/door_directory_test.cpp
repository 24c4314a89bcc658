#include "tools/door_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "door/number_text.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "harness.h"

namespace tools {
namespace {

using testing_support::FileExistsOnHost;
using testing_support::ReadFile;
using testing_support::WriteFile;

std::string Record(const std::string& name, double score, const std::string& date = "11-02-2026") {
  return game::BulletinRecordBytes({name, score, date});
}

std::string PlayerBytes(const std::string& name, const std::string& date, const std::string& total = "") {
  std::string bytes = game::PlayerRecordBytes(name) + game::PlayerRecordBytes(date);
  return total.empty() ? bytes : bytes + game::PlayerRecordBytes(total);
}

class DoorDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bulletin = Record("JOHN SMITH", 50) + Record("ANN LEE", 120) + Record("JOHNNY SMITH", 50) +
               Record("=HYPERLINK(\"x\")", 10) + Record("BO, \"THE\" \x1B[2J", 0);
    Write("Lorvo.Win", bulletin);
    Write("JOHTH.DAT", PlayerBytes("JOHN SMITH", "11-02-2026", " 100"));
    Write("ANNEE.DAT", PlayerBytes("ANN LEE", "10-01-2026", " 120"));
    Write("NEWWT.DAT", PlayerBytes("NEWT", "11-29-2026"));
    Write("LORVO.DAT", "1\r\nQuestion?\r\n");
    Write("NOTES.DAT", "a sysop's own notes, not a player file");
  }
  void Write(const std::string& name, const std::string& bytes) { WriteFile(Path(name), bytes); }
  std::string Read(const std::string& name) { return ReadFile(Path(name)); }
  std::string Path(const std::string& name) { return dir.path() + "/" + name; }

  testing_support::TempDir dir;
  DoorDirectory door{dir.path(), true, "11-30-2026"};
  std::string bulletin;
  std::ostringstream out, err;
};

TEST_F(DoorDirectoryTest, ListsTheBulletinAsCallersSeeItAndAsCsv) {
  ASSERT_EQ(door.ShowBulletin(false, out, err), 0);
  std::istringstream lines(out.str());
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_NE(shown[0].find("LORVO TRIVIA WINNERS AS OF 11-30-2026"), std::string::npos);
  // Highest first, equal totals in file order, from column 15; control codes as "?".
  auto listed = [](std::string name, const char* total) {
    name.resize(25, ' ');
    return std::string(14, ' ') + name + "    " + total;
  };
  EXPECT_EQ(shown[2], listed("ANN LEE", "120"));
  EXPECT_EQ(shown[3], listed("JOHN SMITH", "50"));
  EXPECT_EQ(shown[4], listed("JOHNNY SMITH", "50"));
  EXPECT_EQ(shown[6], listed("BO, \"THE\" ?[2J", "0"));

  std::ostringstream csv;
  ASSERT_EQ(door.ShowBulletin(true, csv, err), 0);
  EXPECT_EQ(csv.str(),
            "rank,name,total,date\r\n"
            "1,ANN LEE,120,11-02-2026\r\n"
            "2,JOHN SMITH,50,11-02-2026\r\n"
            "3,JOHNNY SMITH,50,11-02-2026\r\n"
            "4,\"'=HYPERLINK(\"\"x\"\")\",10,11-02-2026\r\n"
            "5,\"BO, \"\"THE\"\" ?[2J\",0,11-02-2026\r\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(DoorDirectoryTest, RemovesAPlayersRecordAndHisPlayerFile) {
  ASSERT_EQ(door.RemovePlayer("ANN LEE", true, out, err), 0) << err.str();
  EXPECT_EQ(Read("Lorvo.Win"), bulletin.substr(0, 43) + bulletin.substr(86));
  EXPECT_FALSE(FileExistsOnHost(Path("ANNEE.DAT")));
  // Without --player-file only the record goes; a name with no record is told.
  ASSERT_EQ(door.RemovePlayer("  JOHNNY SMITH", false, out, err), 0);
  EXPECT_EQ(Read("Lorvo.Win"), bulletin.substr(0, 43) + bulletin.substr(129));
  EXPECT_EQ(door.RemovePlayer("NOBODY", false, out, err), 1);
  EXPECT_NE(err.str().find("holds no record of \"NOBODY\""), std::string::npos);
  EXPECT_FALSE(FileExistsOnHost(Path("Lorvo.Win.lvtmp" + std::to_string(getpid()))));
}

TEST_F(DoorDirectoryTest, RefusesAndChangesNothing) {
  struct Refusal {
    const char* what;
    std::function<int()> run;
    const char* message;
  };
  const std::vector<Refusal> refusals = {
      // JOHNNY SMITH plays from JOHN SMITH's file: it is not his to remove.
      {"a file another made", [&] { return door.RemovePlayer("JOHNNY SMITH", true, out, err); },
       "JOHTH.DAT is the player file of JOHN SMITH"},
      {"a file another shares", [&] { return door.RemovePlayer("JOHN SMITH", true, out, err); },
       "JOHTH.DAT is also the player file of JOHNNY SMITH"},
      // LORVO's player file would be the question file.
      {"no player file", [&] { return door.RemovePlayer("LORVO", true, out, err); },
       "LORVO.DAT is not a player file"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    err.str("");
    EXPECT_EQ(r.run(), 1);
    EXPECT_NE(err.str().find(r.message), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing changed"), std::string::npos);
  }
  EXPECT_EQ(Read("Lorvo.Win"), bulletin);
  EXPECT_EQ(Read("JOHTH.DAT"), PlayerBytes("JOHN SMITH", "11-02-2026", " 100"));
  EXPECT_EQ(Read("LORVO.DAT"), "1\r\nQuestion?\r\n");

  // A file that is not a bulletin is never rewritten.
  const std::string odd = bulletin + "x";
  Write("Lorvo.Win", odd);
  for (int op = 0; op < 3; ++op) {
    err.str("");
    int status = op == 0 ? door.ShowBulletin(false, out, err)
                 : op == 1 ? door.RemovePlayer("ANN LEE", false, out, err)
                           : door.ResetBulletin(out, err);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("Lorvo.Win is not a winners bulletin: its length, 216 bytes"), std::string::npos)
        << err.str();
  }
  EXPECT_EQ(Read("Lorvo.Win"), odd);
  EXPECT_EQ(Read("ANNEE.DAT"), PlayerBytes("ANN LEE", "10-01-2026", " 120"));
}

TEST_F(DoorDirectoryTest, AResetKeepsTheSeasonAndStartsTotalsAgain) {
  chmod(Path("Lorvo.Win").c_str(), 0660);
  ASSERT_EQ(door.ResetBulletin(out, err), 0) << err.str();
  EXPECT_EQ(Read("Lorvo.Win.2026-11-30"), bulletin);
  EXPECT_EQ(Read("Lorvo.Win"), "");
  struct stat st {};
  stat(Path("Lorvo.Win").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_EQ(Read("JOHTH.DAT"), PlayerBytes("JOHN SMITH", "11-02-2026", " 0"));
  EXPECT_EQ(Read("ANNEE.DAT"), PlayerBytes("ANN LEE", "10-01-2026", " 0"));
  EXPECT_EQ(Read("NEWWT.DAT"), PlayerBytes("NEWT", "11-29-2026"));  // no total yet
  EXPECT_EQ(Read("NOTES.DAT"), "a sysop's own notes, not a player file");
  EXPECT_NE(out.str().find("as Lorvo.Win.2026-11-30"), std::string::npos) << out.str();
  // A second season the same day keeps its own copy.
  Write("Lorvo.Win", Record("ANN LEE", 10));
  ASSERT_EQ(door.ResetBulletin(out, err), 0);
  EXPECT_EQ(Read("Lorvo.Win.2026-11-30.2"), Record("ANN LEE", 10));
  EXPECT_EQ(Read("Lorvo.Win.2026-11-30"), bulletin);
}

TEST_F(DoorDirectoryTest, ListsEveryPlayerFileAndTheNamesSharingIt) {
  ASSERT_EQ(door.ListPlayers(out, err), 0);
  EXPECT_EQ(out.str(),
            "File          Player                     Last visit    Total  Also playing from it\n"
            "ANNEE.DAT     ANN LEE                    10-01-2026      120  \n"
            "JOHTH.DAT     JOHN SMITH                 11-02-2026      100  JOHNNY SMITH\n"
            "NEWWT.DAT     NEWT                       11-29-2026        -  \n");
  EXPECT_EQ(err.str(), "lorvo-sysop: NOTES.DAT is not a player file (its length, 38 bytes, is not a whole number of "
                       "128-byte records); left out\n");
}

}  // namespace
}  // namespace tools
