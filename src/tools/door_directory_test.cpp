#include "tools/door_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "door/number_text.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "fake_file_system.h"
#include "harness.h"

namespace tools {
namespace {

using testing_support::FileExistsOnHost;
using testing_support::ReadFile;
using testing_support::WriteFile;

using testing_support::PlayerFileBytes;

/// A bulletin record of the day the tests' bulletin was last written.
std::string Record(const std::string& name, double score) {
  return testing_support::BulletinBytes(name, score, "11-02-2026");
}

class DoorDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bulletin = Record("JOHN SMITH", 50) + Record("ANN LEE", 120) + Record("JOHNNY SMITH", 50) +
               Record("=HYPERLINK(\"x\")", 10) + Record("BO, \"THE\" \x1B[2J", 0);
    Write("Lorvo.Win", bulletin);
    Write("JOHTH.DAT", PlayerFileBytes({"JOHN SMITH", "11-02-2026", " 100"}));
    Write("ANNEE.DAT", PlayerFileBytes({"ANN LEE", "10-01-2026", " 120"}));
    Write("NEWWT.DAT", PlayerFileBytes({"NEWT", "11-29-2026"}));
    Write("LORVO.DAT", "1\r\nQuestion?\r\n");
    Write("NOTES.DAT", "a sysop's own notes, not a player file");
  }
  void Write(const std::string& name, const std::string& bytes) { WriteFile(Path(name), bytes); }
  std::string Read(const std::string& name) { return ReadFile(Path(name)); }
  std::string Path(const std::string& name) { return dir.path() + "/" + name; }

  // Must stay above door: members are built in the order they are declared, and door's initializer
  // reads dir.path().
  testing_support::TempDir dir;
  // The fixed date makes the bulletin's heading and the name of the copy a reset keeps the same on
  // any day the tests run.
  DoorDirectory door{dir.path(), true, "11-30-2026"};
  std::string bulletin;
  std::ostringstream out, err;
};

// The heading is the door's: the BBS name of the door's DOORCONF.CFG before
// the title, centred as the door centres it; without the file, the title.
TEST_F(DoorDirectoryTest, TheBulletinsHeadingNamesTheBoardAsTheDoorDoes) {
  auto heading = [&] {
    std::ostringstream shown;
    EXPECT_EQ(door.ShowBulletin(false, shown, err), 0);
    return shown.str().substr(0, shown.str().find('\n'));
  };
  EXPECT_EQ(heading(), std::string(20, ' ') + "LORVO TRIVIA WINNERS AS OF 11-30-2026");
  Write("doorconf.cfg", testing_support::CrLf({"DOOR.SYS", "THE ROCK BBS", "SAM", "SYSOP"}));
  EXPECT_EQ(heading(), std::string(14, ' ') + "THE ROCK BBS LORVO TRIVIA WINNERS AS OF 11-30-2026");
}

TEST_F(DoorDirectoryTest, ListsTheBulletinAsCallersSeeItAndAsCsv) {
  ASSERT_EQ(door.ShowBulletin(false, out, err), 0);
  std::istringstream lines(out.str());
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  // Two lines come before the five records, so rank 1 is shown[2] and rank 5 is shown[6].
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_NE(shown[0].find("LORVO TRIVIA WINNERS AS OF 11-30-2026"), std::string::npos);
  // Highest first, equal totals in file order, from column 15; control codes as "?".
  auto listed = [](std::string name, const char* total) {
    // The name is taken by value, so padding it to 25 characters leaves the caller's text alone.
    // The total then starts after 14 + 25 + 4 = 43 characters.
    name.resize(25, ' ');
    return std::string(14, ' ') + name + "    " + total;
  };
  EXPECT_EQ(shown[2], listed("ANN LEE", "120"));
  EXPECT_EQ(shown[3], listed("JOHN SMITH", "50"));
  EXPECT_EQ(shown[4], listed("JOHNNY SMITH", "50"));
  EXPECT_EQ(shown[6], listed("BO, \"THE\" ?[2J", "0"));

  std::ostringstream csv;
  ASSERT_EQ(door.ShowBulletin(true, csv, err), 0);
  // Fields holding a comma or a quote are wrapped in quotes with inner quotes doubled. The name
  // starting with "=" also gets an apostrophe in front, as a spreadsheet would otherwise take it
  // for a formula.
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
  // ANN LEE's is the second record, bytes 43 to 85, so what stays is the first 43 bytes and
  // everything from 86 on.
  EXPECT_EQ(Read("Lorvo.Win"), bulletin.substr(0, 43) + bulletin.substr(86));
  EXPECT_FALSE(FileExistsOnHost(Path("ANNEE.DAT")));
  // Without --player-file only the record goes; a name with no record is told.
  ASSERT_EQ(door.RemovePlayer("  JOHNNY SMITH", false, out, err), 0);
  // JOHNNY SMITH's record took bytes 86 to 128 of the first bulletin. With ANN LEE's already gone,
  // only the first record and those from 129 on remain. The spaces before his name in the call do
  // not keep it from matching.
  EXPECT_EQ(Read("Lorvo.Win"), bulletin.substr(0, 43) + bulletin.substr(129));
  EXPECT_EQ(door.RemovePlayer("NOBODY", false, out, err), 1);
  EXPECT_NE(err.str().find("holds no record of \"NOBODY\""), std::string::npos);
  // The temporary file's name ends in the process id, which is the same here because the door
  // directory runs inside the test's own process.
  EXPECT_FALSE(FileExistsOnHost(Path("Lorvo.Win.lvtmp" + std::to_string(getpid()))));
}

TEST_F(DoorDirectoryTest, RefusesAndChangesNothing) {
  struct Refusal {
    const char* what;
    std::function<int()> run;
    const char* message;
  };
  mkdir(Path("ZEDED.DAT").c_str(), 0755);  // ZED's player file's name, which is no file to remove
  Write("Lorvo.Win", bulletin + Record("ZED", 5));
  const std::vector<Refusal> refusals = {
      // JOHNNY SMITH plays from JOHN SMITH's file: it is not his to remove.
      {"a file another made", [&] { return door.RemovePlayer("JOHNNY SMITH", true, out, err); },
       "JOHTH.DAT is the player file of JOHN SMITH"},
      {"a file another shares", [&] { return door.RemovePlayer("JOHN SMITH", true, out, err); },
       "JOHTH.DAT is also the player file of JOHNNY SMITH"},
      {"a file that cannot be opened", [&] { return door.RemovePlayer("ZED", true, out, err); },
       "ZEDED.DAT: cannot be opened"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    err.str("");
    EXPECT_EQ(r.run(), 1);
    EXPECT_NE(err.str().find(r.message), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing changed"), std::string::npos);
  }
  EXPECT_EQ(Read("Lorvo.Win"), bulletin + Record("ZED", 5));
  EXPECT_EQ(Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-02-2026", " 100"}));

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
  EXPECT_EQ(Read("ANNEE.DAT"), PlayerFileBytes({"ANN LEE", "10-01-2026", " 120"}));
}

TEST_F(DoorDirectoryTest, AResetKeepsTheSeasonAndStartsTotalsAgain) {
  chmod(Path("Lorvo.Win").c_str(), 0660);
  ASSERT_EQ(door.ResetBulletin(out, err), 0) << err.str();
  EXPECT_EQ(Read("Lorvo.Win.2026-11-30"), bulletin);
  EXPECT_EQ(Read("Lorvo.Win"), "");
  struct stat st {};
  stat(Path("Lorvo.Win").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_EQ(Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-02-2026", " 0"}));
  EXPECT_EQ(Read("ANNEE.DAT"), PlayerFileBytes({"ANN LEE", "10-01-2026", " 0"}));
  EXPECT_EQ(Read("NEWWT.DAT"), PlayerFileBytes({"NEWT", "11-29-2026"}));  // no total yet
  EXPECT_EQ(Read("NOTES.DAT"), "a sysop's own notes, not a player file");
  EXPECT_NE(out.str().find("as Lorvo.Win.2026-11-30"), std::string::npos) << out.str();
  // A second season the same day keeps its own copy.
  Write("Lorvo.Win", Record("ANN LEE", 10));
  ASSERT_EQ(door.ResetBulletin(out, err), 0);
  EXPECT_EQ(Read("Lorvo.Win.2026-11-30.2"), Record("ANN LEE", 10));
  EXPECT_EQ(Read("Lorvo.Win.2026-11-30"), bulletin);
}

// A player file the reset cannot hold locked would keep its total: the reset
// stops before it changes anything.
TEST_F(DoorDirectoryTest, AResetThatCannotHoldAPlayerFileChangesNothing) {
  Write("ELSEWHERE", PlayerFileBytes({"ZED", "11-01-2026", " 5"}));
  ASSERT_EQ(symlink(Path("ELSEWHERE").c_str(), Path("ZEDED.DAT").c_str()), 0);  // the door opens no link
  EXPECT_EQ(door.ResetBulletin(out, err), 1);
  EXPECT_NE(err.str().find("ZEDED.DAT: it is a symbolic link; nothing changed"), std::string::npos) << err.str();
  EXPECT_EQ(Read("Lorvo.Win"), bulletin);
  EXPECT_FALSE(FileExistsOnHost(Path("Lorvo.Win.2026-11-30")));
  EXPECT_EQ(Read("JOHTH.DAT"), PlayerFileBytes({"JOHN SMITH", "11-02-2026", " 100"}));
  EXPECT_EQ(Read("ELSEWHERE"), PlayerFileBytes({"ZED", "11-01-2026", " 5"}));
}

TEST_F(DoorDirectoryTest, ListsEveryPlayerFileAndTheNamesSharingIt) {
  ASSERT_EQ(door.ListPlayers(out, err), 0);
  // Compared whole, so the row order by file name and the two spaces after an empty last column
  // count as well. LORVO.DAT, the question file, appears neither here nor among the messages in
  // err.
  EXPECT_EQ(out.str(),
            "File          Player                     Last visit    Total  Also playing from it\n"
            "ANNEE.DAT     ANN LEE                    10-01-2026      120  \n"
            "JOHTH.DAT     JOHN SMITH                 11-02-2026      100  JOHNNY SMITH\n"
            "NEWWT.DAT     NEWT                       11-29-2026        -  \n");
  EXPECT_EQ(err.str(), "lorvo-sysop: NOTES.DAT is not a player file (its length, 38 bytes, is not a whole number of "
                       "128-byte records); left out\n");
}

// The tool finds a name's player file as the door does: beside a usual file
// that is not a player file, and beside the question file's name.
TEST_F(DoorDirectoryTest, FollowsEachNameToTheFileItPlaysFrom) {
  const std::string mary = PlayerFileBytes({"MARY JONES", "11-20-2026", " 70"});
  const std::string lorvo = PlayerFileBytes({"LORVO", "11-21-2026", " 30"});
  Write("MARES.DAT", "the sysop's own MARES.DAT\r\n");  // MARY JONES's usual name, not a player file
  Write("MARES~1.DAT", mary);
  Write("LORVO~1.DAT", lorvo);
  Write("Lorvo.Win", bulletin + Record("MARY JONES", 70) + Record("MARGE HUGHES", 20) + Record("LORVO", 30));

  ASSERT_EQ(door.ListPlayers(out, err), 0);
  EXPECT_NE(out.str().find("\nLORVO~1.DAT   LORVO                      11-21-2026       30  \n"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("\nMARES~1.DAT   MARY JONES                 11-20-2026       70  MARGE HUGHES\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("JOHTH.DAT     JOHN SMITH                 11-02-2026      100  JOHNNY SMITH\n"),
            std::string::npos);
  EXPECT_NE(err.str().find("MARES.DAT is not a player file"), std::string::npos) << err.str();

  // MARGE HUGHES plays from MARY JONES's file beside: neither may take it away.
  err.str("");
  EXPECT_EQ(door.RemovePlayer("MARY JONES", true, out, err), 1);
  EXPECT_NE(err.str().find("MARES~1.DAT is also the player file of MARGE HUGHES; nothing changed"), std::string::npos)
      << err.str();
  EXPECT_EQ(door.RemovePlayer("MARGE HUGHES", true, out, err), 1);
  EXPECT_NE(err.str().find("MARES~1.DAT is the player file of MARY JONES, who shares it"), std::string::npos)
      << err.str();
  EXPECT_EQ(Read("MARES~1.DAT"), mary);

  // Once MARGE HUGHES is off the bulletin, MARY JONES's file beside goes; the
  // usual one, not his, stays. So does the question file beside LORVO's.
  ASSERT_EQ(door.RemovePlayer("MARGE HUGHES", false, out, err), 0);
  out.str("");
  ASSERT_EQ(door.RemovePlayer("MARY JONES", true, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "Removed 1 record of \"MARY JONES\" from Lorvo.Win.\nRemoved MARES~1.DAT.\n");
  EXPECT_FALSE(FileExistsOnHost(Path("MARES~1.DAT")));
  EXPECT_EQ(Read("MARES.DAT"), "the sysop's own MARES.DAT\r\n");
  ASSERT_EQ(door.RemovePlayer("LORVO", true, out, err), 0) << err.str();
  EXPECT_FALSE(FileExistsOnHost(Path("LORVO~1.DAT")));
  EXPECT_EQ(Read("LORVO.DAT"), "1\r\nQuestion?\r\n");
  EXPECT_EQ(Read("Lorvo.Win"), bulletin);

  // With nothing beside, the name's next file is told; he has no record either.
  err.str("");
  EXPECT_EQ(door.RemovePlayer("MARY JONES", true, out, err), 1);
  EXPECT_NE(err.str().find("holds no record of \"MARY JONES\" and there is no player file MARES~1.DAT"),
            std::string::npos)
      << err.str();
}

// The plan of a removal from the files as read: what goes and what is told,
// and every reason for changing nothing, in the order they are weighed.
TEST(RemovalPlan, FromTheFilesAsRead) {
  const std::string john = PlayerFileBytes({"JOHN SMITH", "11-02-2026", " 100"});
  const std::string ann = Record("ANN LEE", 120);
  const std::string johnny = Record("JOHNNY SMITH", 5);  // plays from JOHN SMITH's usual file
  const std::string two_johns = Record("JOHN SMITH", 50) + ann + Record("JOHN SMITH ", 70);
  struct Goes {
    size_t removed;
    std::string kept;
    bool player_file;
    const char* player_note;
  };
  struct Case {
    const char* what;
    RemovalFacts facts;
    Goes goes;
  };
  const std::string no_file =
      "\"JOHN SMITH\" has no player file: his usual one and the names beside it are other files.\n";
  const Case plans[] = {
      {"the records only, each of them, the name's blanks aside",
       {"  JOHN SMITH", false, "", std::nullopt, two_johns + johnny, ""},
       {2, ann + johnny, false, ""}},
      {"the records and his file",
       {"JOHN SMITH", true, "JOHTH.DAT", john, two_johns, ""},
       {2, ann, true, "Removed JOHTH.DAT.\n"}},
      {"his file alone", {"JOHN SMITH", true, "JOHTH.DAT", john, ann, ""}, {0, ann, true, "Removed JOHTH.DAT.\n"}},
      {"his file alone, no bulletin",
       {"JOHN SMITH", true, "JOHTH.DAT", john, "", ""},
       {0, "", true, "Removed JOHTH.DAT.\n"}},
      {"the records, his file not there",
       {"JOHN SMITH", true, "JOHTH.DAT", std::nullopt, two_johns, ""},
       {2, ann, false, "There is no player file JOHTH.DAT.\n"}},
      {"the records, no file his name can play from",
       {"JOHN SMITH", true, "", std::nullopt, two_johns, ""},
       {2, ann, false, no_file.c_str()}},
      {"another on his usual file, his file not asked for",
       {"JOHN SMITH", false, "", std::nullopt, two_johns + johnny, ""},
       {2, ann + johnny, false, ""}},
  };
  for (const Case& c : plans) {
    SCOPED_TRACE(c.what);
    const RemovalPlan plan = PlanRemoval(c.facts, true);
    ASSERT_EQ(plan.refused, "");
    EXPECT_EQ(plan.removed, c.goes.removed);
    if (c.goes.removed > 0) {
      EXPECT_EQ(plan.kept, c.goes.kept);
      EXPECT_EQ(plan.records_note,
                "Removed " + std::to_string(c.goes.removed) + " records of \"" + c.facts.name + "\" from Lorvo.Win.\n");
    }
    EXPECT_EQ(plan.remove_player_file, c.goes.player_file);
    EXPECT_EQ(plan.player_note, c.goes.player_note);
  }

  struct Refusal {
    const char* what;
    RemovalFacts facts;
    const char* refused;
  };
  const Refusal refusals[] = {
      {"no record, no file", {"NOBODY", false, "", std::nullopt, ann, ""}, "Lorvo.Win holds no record of \"NOBODY\""},
      {"no record, his file not there",
       {"NOBODY", true, "NOBDY.DAT", std::nullopt, ann, ""},
       "Lorvo.Win holds no record of \"NOBODY\" and there is no player file NOBDY.DAT"},
      {"his file shared",
       {"JOHN SMITH", true, "JOHTH.DAT", john, two_johns + johnny, ""},
       "JOHTH.DAT is also the player file of JOHNNY SMITH; nothing changed"},
      {"another's file",
       {"JOHNNY SMITH", true, "JOHTH.DAT", john, two_johns, ""},
       "JOHTH.DAT is the player file of JOHN SMITH, who shares it; nothing changed"},
      // The player file is weighed before the bulletin.
      {"no player file",
       {"JOHN SMITH", true, "JOHTH.DAT", "x", two_johns, "Lorvo.Win: cannot be read"},
       "JOHTH.DAT is not a player file: its length, 1 bytes, is not a whole number of 128-byte records; nothing "
       "changed"},
      {"no bulletin it can read",
       {"JOHN SMITH", true, "JOHTH.DAT", john, "", "Lorvo.Win: cannot be read"},
       "Lorvo.Win: cannot be read"},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(PlanRemoval(r.facts, true).refused, r.refused) << r.what;
}

// A player file is what the door takes for one: whole records, the first a
// text that fits, whatever the records after it hold.
TEST_F(DoorDirectoryTest, ListsWhatTheDoorTakesForAPlayerFile) {
  std::string long_name = game::PlayerRecordBytes("KIM");
  long_name[0] = 127;
  Write("KIMIM.DAT", game::PlayerRecordBytes("KIM"));  // a name only
  Write("PATAT.DAT", PlayerFileBytes({"PAT", "not a date", " 5"}));
  Write("LONNG.DAT", long_name + game::PlayerRecordBytes("11-01-2026"));
  Write("EMPTY.DAT", "");
  Write("HUGGE.DAT", std::string(game::kPlayerFileReadLimit + game::kPlayerRecordLength, '\0'));
  ASSERT_EQ(door.ListPlayers(out, err), 0);
  EXPECT_NE(out.str().find("\nKIMIM.DAT     KIM                                          -  \n"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("\nPATAT.DAT     PAT                        not a date        5  \n"), std::string::npos)
      << out.str();
  for (const char* left_out :
       {"LONNG.DAT is not a player file (record 1 is longer than a record)",
        "EMPTY.DAT is not a player file (it is empty)", "HUGGE.DAT is not a player file (65664 bytes)"})
    EXPECT_NE(err.str().find(left_out), std::string::npos) << err.str();
}

// A player taken off a bulletin that has a second name (so it is rewritten
// in place), the tool killed at every call that changes the disk: the next
// run of the tool lists the bulletin as it was or without him, never a mix.
TEST(DoorDirectoryKilled, ARemovalKilledAnywhereLeavesTheBulletinOldOrNew) {
  const std::string old = Record("JOHN SMITH", 50) + Record("ANN LEE", 120) + Record("NEWT", 10);
  const std::string removed = Record("ANN LEE", 120) + Record("NEWT", 10);
  int points = 0;
  bool killed = true;
  for (int n = 1; killed; ++n) {
    SCOPED_TRACE("killed at change " + std::to_string(n));
    testing_support::FakeFileSystem fs;
    fs.MakeDirectory("/door");
    fs.WriteFile("/door/Lorvo.Win", old);
    ASSERT_EQ(fs.Link("/door/Lorvo.Win", "/door/WINNERS.BIN"), 0);  // the board's own name for it
    DoorDirectory tool(fs, "/door", true, "11-30-2026");
    std::ostringstream out, err;
    fs.KillAt(n);
    try {
      EXPECT_EQ(tool.RemovePlayer("JOHN SMITH", false, out, err), 0) << err.str();
      killed = false;
    } catch (const testing_support::FakeFileSystem::Killed&) {
      ++points;
    }
    fs.KillAt(0);
    DoorDirectory next(fs, "/door", true, "11-30-2026");
    std::ostringstream csv, errors;
    ASSERT_EQ(next.ShowBulletin(true, csv, errors), 0) << errors.str();
    const std::string listed = csv.str();
    EXPECT_TRUE(listed == "rank,name,total,date\r\n1,ANN LEE,120,11-02-2026\r\n2,JOHN SMITH,50,11-02-2026\r\n"
                          "3,NEWT,10,11-02-2026\r\n" ||
                listed == "rank,name,total,date\r\n1,ANN LEE,120,11-02-2026\r\n2,NEWT,10,11-02-2026\r\n")
        << listed;
    const std::optional<std::string> now = fs.ReadFile("/door/Lorvo.Win");
    EXPECT_TRUE(now == old || now == removed);
    EXPECT_EQ(fs.ReadFile("/door/WINNERS.BIN"), now);  // still one file under both names
  }
  std::printf("[ measure  ] removals killed at %d points, each left the bulletin old or new\n", points);
}

}  // namespace
}  // namespace tools
