/*
 * Checks how a caller's name becomes a file name, how records lie on disk, how a closing adds to
 * the total, and which file a caller is given. Expected bytes are built by hand in Record, not
 * with the game's own PlayerRecordBytes, so a change of the disk layout shows up as a mismatch.
 * Tests that touch files work in a fresh temporary directory and often compare the whole file,
 * which also catches stray bytes. The test of a failing second write runs on a fake file system
 * instead.
 */
#include "game/player_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <tuple>

#include "fake_file_system.h"
#include "game_support.h"
#include "harness.h"
#include "pc/dos_files.h"

namespace {

using game::PlayerFileName;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Sets just the low byte of the length and leaves the high byte 0. The text must be at most 126
// bytes, or replace() makes the string longer than a record. "JOHN SMITH" gives the bytes 10 and
// 0, the ten characters and 116 zeros.
std::string Record(const std::string& text) {
  std::string bytes(128, '\0');
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(2, text.size(), text);
  return bytes;
}

// In a short name the two parts overlap and characters are used twice: "ANN" gives "ANN" and "NN".
// Different names can share a file, as the first two cases do, and the case of the letters is
// kept.
TEST(PlayerFileName, FirstThreeAndLastTwoCharactersOfTheName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"JOHN SMITH", "JOHTH.DAT"},  {"JOHNNY SMITH", "JOHTH.DAT"}, {"AL", "ALAL.DAT"},
      {"A", "AA.DAT"},              {"John Smith", "Johth.DAT"},   {"JO SMITH", "JO TH.DAT"},
      {"ANN", "ANNNN.DAT"},         {"", "_.DAT"},                 {"\x8E" "RNE \x99STER", "\x8E" "RNER.DAT"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(PlayerFileName(name), file) << name;
}

// The replacement goes character by character and keeps the length: "C:\X" has the parts "C:\" and
// "\X", which become "C__" and "_X". The name with a zero byte is built with an explicit length,
// since the literal alone would end at that byte.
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
  // Tries each byte value but 0 alone, six times over, and between two letters, so that it reaches
  // both the front and the back part of the file name.
  for (int c = 1; c < 256; ++c) {
    for (const std::string& name : {std::string(1, static_cast<char>(c)), std::string(6, static_cast<char>(c)),
                                    "A" + std::string(1, static_cast<char>(c)) + "B"}) {
      std::string file = PlayerFileName(name);
      SCOPED_TRACE("character " + std::to_string(c));
      EXPECT_EQ(file.find_first_of("/\\:*?"), std::string::npos);
      // The first dot must be the one of ".DAT"; a dot let through from the name would be found
      // earlier.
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
  // Closed before the bytes are compared. The match is exact, so a new file has two records, 256
  // bytes, and gets its third at the first closing.
  file.Close();
  EXPECT_EQ(ReadFile(dir.path() + "/JOHTH.DAT"), Record("JOHN SMITH") + Record("11-30-2026"));
}

TEST(PlayerFile, AddToPlayerTotalAddsTheVisitScoreAndRewritesTheDate) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/JOHTH.DAT";
  // Only two records stand here, so the first closing has to lengthen the file while it rewrites
  // record 2.
  WriteFile(path, Record("JOHN SMITH") + Record("11-01-2026"));

  // A first closing: no record 3 counts as 0.
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 30, "11-30-2026"), 30);
  EXPECT_EQ(ReadFile(path), Record("JOHN SMITH") + Record("11-30-2026") + Record(" 30"));

  // A visit score of 0 still rewrites the total and the date.
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 0, "12-01-2026"), 30);
  EXPECT_EQ(ReadFile(path), Record("JOHN SMITH") + Record("12-01-2026") + Record(" 30"));

  // The name in small letters must reach the same file: 30 + 20 gives 50 there, not 20 in a second
  // file.
  EXPECT_EQ(game::AddToPlayerTotal(files, "johth.dat", "JOHN SMITH", 20, "12-02-2026"), 50);
  EXPECT_EQ(ReadFile(path), Record("JOHN SMITH") + Record("12-02-2026") + Record(" 50"));

  // A record 3 that does not start with a number counts as 0.
  WriteFile(path, Record("JOHN SMITH") + Record("12-02-2026") + Record("LOTS"));
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 10, "12-03-2026"), 10);

  // The post step sees the new total while the file is still locked.
  float posted = -1;
  // The file holds 10 from the step before, so post gets 10 + 10 = 20. The starting value of -1 is
  // no possible total and would show that post did not run.
  game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 10, "12-04-2026", [&](float total) { posted = total; });
  EXPECT_EQ(posted, 20);
}

TEST(PlayerFile, AFileThatCannotTakeTheTotalKeepsItsDateAndTotal) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  const std::string path = dir.path() + "/JOHTH.DAT";
  // The file already holds a total, so the result tells the cases apart: 40 means the stored total
  // was returned, 70 would mean a sum that never reached the disk.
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
  // The fault waits for the second write to the file. One write for both records never meets it,
  // so the closing ends with 40 + 30 = 70 and no error; two separate writes would run into it and
  // leave other bytes.
  fs.Fail(testing_support::FakeFileSystem::Step::kWrite, "JOHTH.DAT", EIO, 2);
  pc::DosFiles files(fs, "/bbs");
  int error = -1;
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 30, "11-30-2026", {}, &error), 70);
  EXPECT_EQ(error, pc::doserr::kNone);
  EXPECT_EQ(fs.ReadFile("/bbs/JOHTH.DAT"), Record("JOHN SMITH") + Record("11-30-2026") + Record(" 70"));
}

// Nothing is put in the directory first. The total therefore starts from 0, record 1 comes from
// the name passed in, and the error is 0 because making the file anew counts as success.
TEST(PlayerFile, AFileGoneByTheClosingIsMadeAnewWhole) {
  TempDir dir;
  pc::DosFiles files(dir.path());
  int error = -1;
  EXPECT_EQ(game::AddToPlayerTotal(files, "JOHTH.DAT", "JOHN SMITH", 30, "11-30-2026", {}, &error), 30);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadFile(dir.path() + "/JOHTH.DAT"), Record("JOHN SMITH") + Record("11-30-2026") + Record(" 30"));
}

// Both names shorten to JOHTH.DAT. The call returns 0 although the file belongs to the other name,
// so success does not tell whose file is open; record 1 has to be read back for that.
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
  // The length bytes say 65535. Reading must stop at the 126 bytes left in this record and must
  // not run on into the next, whose text is read to show that it still starts at byte 128.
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

namespace {

/// A name as DOS compares it: small letters as capitals.
std::string Folded(std::string name) {
  // Changes a to z only; bytes above 127 stay as they are.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return name;
}

TEST(PlayerFileName, NoCallersNameGivesANameBesideAnother) {
  // Every name of up to six characters over letters in both cases, the
  // tilde, a digit, the underscore and a character made into one.
  const std::string alphabet = "Lo~1_/";
  // Filled completely before the names beside are tried, since one of those could clash with the
  // usual file of a name that comes later in the list.
  std::set<std::string> usual;
  std::vector<std::string> names = {""};
  // The list grows while it is walked, each name adding its six longer ones, so the loop goes by
  // index: push_back may move the elements. It ends with 55987 names.
  for (size_t at = 0; at < names.size(); ++at) {
    usual.insert(Folded(PlayerFileName(names[at])));
    if (names[at].size() < 6)
      for (char c : alphabet) names.push_back(names[at] + c);
  }
  std::map<std::string, std::string> beside;  // a name beside -> the usual one it stands beside
  for (const std::string& name : names) {
    for (int n = 1; n <= game::kNamesBeside; ++n) {
      std::string other = Folded(game::PlayerFileNameBeside(name, n));
      ASSERT_EQ(usual.count(other), 0u) << other << " from " << name;
      ASSERT_NE(other, "LORVO.DAT");
      // Not a file name, just a label for the usual name and digit that a name beside belongs to.
      std::string of = Folded(PlayerFileName(name)) + "~" + std::to_string(n);
      // emplace keeps the first label, so a later name that gives the same file must carry an
      // equal one. "Lo/" and "Lo_" may share a file beside, because both have LO_O_.DAT as their
      // usual one.
      auto [it, added] = beside.emplace(other, of);
      ASSERT_EQ(it->second, of) << other << " stands beside two names";
    }
  }
  EXPECT_EQ(game::PlayerFileNameBeside("JOHN SMITH", 1), "JOHTH~1.DAT");
  EXPECT_EQ(game::PlayerFileNameBeside("A", 9), "AA~9.DAT");
  EXPECT_EQ(game::PlayerFileNameBeside("", 2), "_~2.DAT");
}

TEST(PlayerFile, WhatIsTakenForAPlayerFile) {
  const std::string name = Record("JOHN SMITH");
  std::string old_filler = name;
  // The text ends at byte 12, so bytes 20 to 29 lie in the filler.
  old_filler.replace(20, 10, "GARBAGE!!!");
  std::string longest(128, 'X');
  longest[0] = 126;
  longest[1] = 0;
  std::string too_long = longest;
  too_long[0] = 127;
  // Some refused cases have a proper size, so that the length field alone decides: the question
  // text is cut to 512 bytes, four records, and the two letters "AA" at the start of the text file
  // read as a length of 16705.
  const std::vector<std::tuple<const char*, std::string, bool>> cases = {
      {"name and date", name + Record("11-30-2026"), true},
      {"name, date and total", name + Record("11-30-2026") + Record(" 120"), true},
      {"a name only", name, true},
      {"an empty name", Record("") + Record("11-30-2026"), true},
      {"control and PC characters in the name", Record("\x1B[2J\x8E\x99") + Record("11-30-2026"), true},
      {"filler left by an older version", old_filler + Record("11-30-2026"), true},
      {"a name of 126 bytes", longest, true},
      {"a length of 127", too_long, false},
      {"a length of 65535", std::string("\xFF\xFF", 2) + std::string(126, 'X'), false},
      {"empty", "", false},
      {"a record cut short", name.substr(0, 127), false},
      {"a byte past a record", name + "X", false},
      {"two records and a half", name + name + name.substr(0, 64), false},
      {"question text", (game_test::QuestionFileText(1, 2) + std::string(1024, ' ')).substr(0, 512), false},
      {"a text file", std::string(128, 'A'), false},
  };
  for (const auto& [what, bytes, taken] : cases) EXPECT_EQ(game::IsPlayerFileBytes(bytes), taken) << what;
}

TEST(PlayerFile, TheFileChosenForACaller) {
  const std::string player = Record("JOHN SMITH") + Record("11-01-2026");
  // 19 bytes, not a whole number of records.
  const std::string foreign = "NOT A PLAYER FILE\r\n";
  struct Case {
    const char* what;
    std::string caller;
    std::vector<std::pair<std::string, std::string>> files;  // on disk before
    std::string chosen;
    // Stays empty when the caller returns to an existing file beside, and when the usual name was
    // passed over just because it is the reserved one.
    std::string refused;
  };
  std::vector<std::pair<std::string, std::string>> all_foreign = {{"JOHTH.DAT", foreign}};
  for (int n = 1; n <= 9; ++n) all_foreign.emplace_back("JOHTH~" + std::to_string(n) + ".DAT", foreign);
  // The file that is too large is 513 records of zeros, which would pass as empty texts, so the
  // size limit is what refuses it. "Loretta Vo" finds an empty directory: the reserved name is
  // refused even when no such file exists.
  const std::vector<Case> cases = {
      {"a newcomer", "JOHN SMITH", {}, "JOHTH.DAT", ""},
      {"a returning player", "JOHN SMITH", {{"JOHTH.DAT", player}}, "JOHTH.DAT", ""},
      {"a foreign file", "JOHN SMITH", {{"JOHTH.DAT", foreign}}, "JOHTH~1.DAT", "JOHTH.DAT"},
      {"a foreign file in small letters", "JOHN SMITH", {{"johth.dat", foreign}}, "JOHTH~1.DAT", "JOHTH.DAT"},
      {"back beside a foreign file", "JOHN SMITH", {{"JOHTH.DAT", foreign}, {"JOHTH~1.DAT", player}},
       "JOHTH~1.DAT", ""},
      {"two foreign files", "JOHN SMITH", {{"JOHTH.DAT", foreign}, {"JOHTH~1.DAT", foreign}}, "JOHTH~2.DAT",
       "JOHTH.DAT"},
      {"a file too large to be a player file", "JOHN SMITH",
       {{"JOHTH.DAT", std::string(game::kPlayerFileReadLimit + 128, '\0')}}, "JOHTH~1.DAT", "JOHTH.DAT"},
      {"every name taken", "JOHN SMITH", all_foreign, "", "JOHTH.DAT"},
      {"the question file's name", "LORVO", {{"LORVO.DAT", game_test::QuestionFileText(1, 3)}}, "LORVO~1.DAT", ""},
      {"the question file's name in other letters", "Loretta Vo", {}, "LorVo~1.DAT", ""},
      {"beside the question file", "Lorenzo Bravo", {{"LORVO~1.DAT", player}}, "Lorvo~1.DAT", ""},
      {"a foreign file beside the question file", "LORVO", {{"LORVO~1.DAT", foreign}}, "LORVO~2.DAT",
       "LORVO~1.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, as files left from one would change the choice in the next.
    TempDir dir;
    for (const auto& [file, bytes] : c.files) WriteFile(dir.path() + "/" + file, bytes);
    pc::DosFiles files(dir.path());
    game::PlayerFileChoice choice = game::ChoosePlayerFile(files, c.caller, "LORVO.DAT");
    EXPECT_EQ(choice.file, c.chosen);
    EXPECT_EQ(choice.refused, c.refused);
    // Choosing must leave the files as they were, the foreign ones included.
    for (const auto& [file, bytes] : c.files) EXPECT_EQ(ReadFile(dir.path() + "/" + file), bytes) << file;
  }
}

}  // namespace
