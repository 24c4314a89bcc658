#include "game/player_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_file_system.h"
#include "harness.h"
#include "pc/dos_files.h"

namespace {

using game::PlayerFileName;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Record(const std::string& text) {
  std::string bytes(128, '\0');
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(2, text.size(), text);
  return bytes;
}

TEST(PlayerFileName, FirstThreeAndLastTwoCharactersOfTheName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"JOHN SMITH", "JOHTH.DAT"},  {"JOHNNY SMITH", "JOHTH.DAT"}, {"AL", "ALAL.DAT"},
      {"A", "AA.DAT"},              {"John Smith", "Johth.DAT"},   {"JO SMITH", "JO TH.DAT"},
      {"ANN", "ANNNN.DAT"},         {"", "_.DAT"},                 {"\x8E" "RNE \x99STER", "\x8E" "RNER.DAT"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(PlayerFileName(name), file) << name;
}

TEST(PlayerFileName, CharactersThatWouldLeaveTheDirectoryOrThatDosRefusesBecomeUnderscores) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../../ETC/PASSWD", "___WD.DAT"}, {"..", "____.DAT"},       {".", "__.DAT"},
      {"C:\\X", "C___X.DAT"},           {"A*?", "A____.DAT"},      {"BOB\tX", "BOB_X.DAT"},
      {"\x1B[2J", "__22J.DAT"},          {"A|B<C>", "A_BC_.DAT"},   {"X+Y=Z", "X_Y_Z.DAT"},
      {"X,Y;Z", "X_Y_Z.DAT"},            {"[A]", "_A_A_.DAT"},      {"AB\x7F", "AB_B_.DAT"},
      {std::string("A\0", 2), "A_A_.DAT"}, {"\"Q\"", "_Q_Q_.DAT"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(PlayerFileName(name), file) << name;

  // Whatever the name, the file lies in the door's directory.
  TempDir dir;
  pc::DosFiles files(dir.path());
  for (int c = 1; c < 256; ++c) {
    for (const std::string& name : {std::string(1, static_cast<char>(c)), std::string(6, static_cast<char>(c)),
                                    "A" + std::string(1, static_cast<char>(c)) + "B"}) {
      std::string file = PlayerFileName(name);
      SCOPED_TRACE("character " + std::to_string(c));
      EXPECT_EQ(file.find_first_of("/\\:*?"), std::string::npos);
      EXPECT_EQ(file.find('.'), file.size() - 4);
      EXPECT_EQ(files.Resolve(file).host_path, dir.path() + "/" + file);
    }
  }
}

TEST(PlayerFile, CreateWritesNameAndDateAsWholeRecordsAndReadsThemBack) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  game::PlayerFile file;
  ASSERT_EQ(file.CreatePlayerFile(files, "JOHTH.DAT", "JOHN SMITH", "11-30-2026"), 0);
  EXPECT_EQ(file.ReadPlayerRecord(1), "JOHN SMITH");
  EXPECT_EQ(file.ReadPlayerRecord(2), "11-30-2026");
  EXPECT_EQ(file.ReadPlayerRecord(3), "");  // beyond the end of the file
  file.Close();
  EXPECT_EQ(ReadFile(dir.path() + "/JOHTH.DAT"), Record("JOHN SMITH") + Record("11-30-2026"));
}

TEST(PlayerFile, AddToPlayerTotalAddsTheVisitScoreAndRewritesTheDate) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/JOHTH.DAT";
  WriteFile(path, Record("JOHN SMITH") + Record("11-01-2026"));

  // A first closing: no record 3 counts as 0.
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 30, "11-30-2026"), 30);
  EXPECT_EQ(ReadFile(path), Record("JOHN SMITH") + Record("11-30-2026") + Record(" 30"));

  // A visit score of 0 still rewrites the total and the date.
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 0, "12-01-2026"), 30);
  EXPECT_EQ(ReadFile(path), Record("JOHN SMITH") + Record("12-01-2026") + Record(" 30"));

  EXPECT_EQ(game::AddToPlayerTotal(files, "johth.dat", "JOHN SMITH", 20, "12-02-2026"), 50);
  EXPECT_EQ(ReadFile(path), Record("JOHN SMITH") + Record("12-02-2026") + Record(" 50"));

  // A record 3 that does not start with a number counts as 0.
  WriteFile(path, Record("JOHN SMITH") + Record("12-02-2026") + Record("LOTS"));
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 10, "12-03-2026"), 10);

  // The post step sees the new total while the file is still locked.
  float posted = -1;
  game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 10, "12-04-2026", [&](float total) { posted = total; });
  EXPECT_EQ(posted, 20);
}

TEST(PlayerFile, AFileThatCannotTakeTheTotalKeepsItsDateAndTotal) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/JOHTH.DAT";
  const std::string before = Record("JOHN SMITH") + Record("11-01-2026") + Record(" 40");
  WriteFile(path, before);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  int error = 0;
  float posted = -1;
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 30, "11-30-2026",
                                   [&](float total) { posted = total; }, &error),
            40);
  EXPECT_EQ(error, pc::doserr::kAccessDenied);
  EXPECT_EQ(posted, 40);  // what the file holds
  EXPECT_EQ(ReadFile(path), before);
}

// The date and the total go in as one write: a write the disk fails after
// the first (as a node killed between two writes would leave it) cannot
// leave the new total beside the old date.
TEST(PlayerFile, TheDateAndTheTotalGoInAsOne) {
  testing_support::FakeFileSystem fs;
  fs.MakeDirectory("/bbs");
  fs.WriteFile("/bbs/JOHTH.DAT", Record("JOHN SMITH") + Record("11-01-2026") + Record(" 40"));
  fs.Fail(testing_support::FakeFileSystem::Step::kWrite, "JOHTH.DAT", EIO, 2);
  pc::DosFiles files(fs, "/bbs");
  int error = -1;
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 30, "11-30-2026", {}, &error), 70);
  EXPECT_EQ(error, pc::doserr::kNone);
  EXPECT_EQ(fs.ReadFile("/bbs/JOHTH.DAT"), Record("JOHN SMITH") + Record("11-30-2026") + Record(" 70"));
}

TEST(PlayerFile, AFileGoneByTheClosingIsMadeAnewWhole) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  int error = -1;
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 30, "11-30-2026", {}, &error), 30);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadFile(dir.path() + "/JOHTH.DAT"), Record("JOHN SMITH") + Record("11-30-2026") + Record(" 30"));
}

TEST(PlayerFile, CreatingAFileAnotherNodeMadeOpensTheirs) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  WriteFile(dir.path() + "/JOHTH.DAT", Record("JOHNNY SMITH") + Record("11-01-2026") + Record(" 70"));
  game::PlayerFile file;
  ASSERT_EQ(file.CreatePlayerFile(files, "JOHTH.DAT", "JOHN SMITH", "11-30-2026"), 0);
  EXPECT_EQ(file.ReadPlayerRecord(1), "JOHNNY SMITH");
  EXPECT_EQ(file.ReadPlayerRecord(3), " 70");
}

TEST(PlayerFile, ALengthFieldLargerThanTheRecordReadsTheTextThatFits) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  std::string record(128, 'X');
  record[0] = '\xFF';
  record[1] = '\xFF';
  std::string next = Record("NEXT");
  WriteFile(dir.path() + "/BIGGY.DAT", record + next);
  game::PlayerFile file;
  ASSERT_EQ(file.Open(files, "BIGGY.DAT"), 0);
  EXPECT_EQ(file.ReadPlayerRecord(1), std::string(126, 'X'));
  EXPECT_EQ(file.ReadPlayerRecord(2), "NEXT");

  // A text too long for a record is cut to the room it has.
  EXPECT_EQ(game::PlayerRecordBytes(std::string(200, 'Y')), std::string("\x7E\0", 2) + std::string(126, 'Y'));
}

}  // namespace
