#include "pc/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.h"

namespace pc {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((dir.path() + "/Games").c_str(), 0755);
    WriteFile(dir.path() + "/Games/Lorvo.Win", "x");
    WriteFile(dir.path() + "/.hidden", "h");
    WriteFile(dir.path() + "/DOOR.SYS", "d");
  }
  TempDir dir;
  DosFiles files{dir.path()};
};

TEST_F(DosFilesTest, ResolvesEachComponentWithoutRegardToCase) {
  Resolved r = files.Resolve("GAMES\\LORVO.WIN");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.host_path, dir.path() + "/Games/Lorvo.Win");
  EXPECT_EQ(files.Resolve("c:games/lorvo.win").host_path, dir.path() + "/Games/Lorvo.Win");
}

TEST_F(DosFilesTest, ANewFileKeepsTheNameAsGiven) {
  Resolved r = files.Resolve("games\\JOHTH.DAT");
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.error, doserr::kFileNotFound);
  EXPECT_EQ(r.host_path, dir.path() + "/Games/JOHTH.DAT");
}

TEST_F(DosFilesTest, FindFirstCodes) {
  struct Case {
    const char* name;
    uint8_t mask;
    int code;
  } cases[] = {
      {"door.sys", 0x3F, 0},
      {"GAMES", 0x3F, 0},                  // a directory matches with the directory bit
      {"GAMES", 0x00, doserr::kFileNotFound},  // and not without it
      {".HIDDEN", 0x3F, 0},
      {".HIDDEN", 0x00, doserr::kFileNotFound},
      {"*.SYS", 0x3F, 0},
      {"D??R.*", 0x3F, 0},
      {"*.XYZ", 0x3F, doserr::kNoMoreFiles},
      {"NOPE.SYS", 0x3F, doserr::kFileNotFound},
      {"NODIR\\DOOR.SYS", 0x3F, doserr::kPathNotFound},
      {"DOOR.SYS\\X", 0x3F, doserr::kPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(files.FindFirst(c.name, c.mask), c.code) << c.name;
}

TEST(WildcardMatch, DosPatterns) {
  EXPECT_TRUE(WildcardMatch("*.*", "README"));
  EXPECT_TRUE(WildcardMatch("LORVO.*", "lorvo"));
  EXPECT_TRUE(WildcardMatch("l?rvo.dat", "LORVO.DAT"));
  EXPECT_FALSE(WildcardMatch("*.DAT", "LORVO.WIN"));
  EXPECT_TRUE(WildcardMatch("*", ""));
}

TEST(TextReader, TakesCrLfBareLfAndStopsAtCtrlZ) {
  TextReader r(std::string("one\r\ntwo\nthree\rfour\x1A" "after"));
  EXPECT_EQ(r.ReadLine(), "one");
  EXPECT_EQ(r.ReadLine(), "two");
  EXPECT_EQ(r.ReadLine(), "three");
  EXPECT_EQ(r.ReadLine(), "four");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.ReadLine(), "");
}

TEST_F(DosFilesTest, RecordFileReadsPastTheEndAsZeros) {
  RecordFile f;
  ASSERT_EQ(f.Open(files, "PLAYER.DAT", 128, true, true), 0);
  EXPECT_EQ(f.RecordCount(), 0u);
  EXPECT_EQ(f.Write(2, "abc"), 0);
  EXPECT_EQ(f.RecordCount(), 2u);
  EXPECT_EQ(f.Read(1), std::string(128, '\0'));
  EXPECT_EQ(f.Read(2).substr(0, 4), std::string("abc\0", 4));
  EXPECT_EQ(f.Read(9), std::string(128, '\0'));
  f.Close();
  EXPECT_EQ(ReadFile(dir.path() + "/PLAYER.DAT").size(), 256u);
}

TEST_F(DosFilesTest, RecordFileReadsBlocksOfWholeRecords) {
  WriteFile(dir.path() + "/WIN.DAT", "aaabbbcccd");
  RecordFile f;
  ASSERT_EQ(f.Open(files, "WIN.DAT", 3, false, false), 0);
  EXPECT_EQ(f.ReadRecords(1, 2), "aaabbb");
  EXPECT_EQ(f.ReadRecords(2, 5), "bbbccc");  // the part record at the end is left out
  EXPECT_EQ(f.ReadRecords(4, 1), "");
  EXPECT_EQ(f.ReadRecords(0, 1), "");
}

TEST_F(DosFilesTest, ReadFileRefusesAFileOverItsLimit) {
  WriteFile(dir.path() + "/TEN.TXT", std::string(10, 'x'));
  int error = -1;
  EXPECT_EQ(files.ReadFile("TEN.TXT", &error, 10), std::string(10, 'x'));
  EXPECT_EQ(error, doserr::kNone);
  EXPECT_EQ(files.ReadFile("TEN.TXT", &error, 9), std::nullopt);
  EXPECT_EQ(error, doserr::kInsufficientMemory);
  // A device says no size: it is cut off at the limit all the same.
  EXPECT_EQ(files.ReadFile("/dev/zero", &error, 100000), std::nullopt);
  EXPECT_EQ(error, doserr::kInsufficientMemory);
  // A FIFO nobody writes to reads as empty, at once.
  ASSERT_EQ(mkfifo((dir.path() + "/FIFO.DAT").c_str(), 0644), 0);
  EXPECT_EQ(files.ReadFile("FIFO.DAT", &error), "");
}

TEST_F(DosFilesTest, ReplaceFileKeepsPermissionsAndLeavesNoTemporary) {
  std::string path = dir.path() + "/DOOR.SYS";
  chmod(path.c_str(), 0640);
  EXPECT_EQ(files.ReplaceFile("door.sys", "new\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "new\r\n");
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(files.FindFirst("*.lvtmp*", 0x3F), doserr::kNoMoreFiles);
}

TEST_F(DosFilesTest, ReadOnlyFilesStayAsTheyAre) {
  std::string path = dir.path() + "/DOOR.SYS";
  chmod(path.c_str(), 0444);
  EXPECT_EQ(files.ReplaceFile("DOOR.SYS", "new"), doserr::kAccessDenied);
  RecordFile f;
  ASSERT_EQ(f.Open(files, "DOOR.SYS", 4, false, true), 0);
  EXPECT_NE(f.Write(1, "zzzz"), 0);
  f.Close();
  EXPECT_EQ(ReadFile(path), "d");
  FoundEntry entry;
  ASSERT_EQ(files.FindFirst("DOOR.SYS", 0x3F, &entry), 0);
  EXPECT_TRUE(entry.attributes & attr::kReadOnly);
}

TEST_F(DosFilesTest, CreateNewFileMakesAWholeFileAndNeverReplacesOne) {
  EXPECT_EQ(files.CreateNewFile("JOHTH.DAT", "records"), doserr::kNone);
  EXPECT_EQ(ReadFile(dir.path() + "/JOHTH.DAT"), "records");
  // There already, in any case of its name: left as it is.
  EXPECT_EQ(files.CreateNewFile("johth.dat", "other"), doserr::kFileExists);
  EXPECT_EQ(files.CreateNewFile("door.sys", "other"), doserr::kFileExists);
  EXPECT_EQ(ReadFile(dir.path() + "/JOHTH.DAT"), "records");
  EXPECT_EQ(ReadFile(dir.path() + "/DOOR.SYS"), "d");
  EXPECT_EQ(files.CreateNewFile("NODIR\\X.DAT", "x"), doserr::kPathNotFound);
  EXPECT_EQ(files.FindFirst("*.lvtmp*", 0x3F), doserr::kNoMoreFiles);
}

TEST(WriteFailureText, SaysWhy) {
  EXPECT_EQ(WriteFailureText(doserr::kAccessDenied), "it is read-only");
  EXPECT_EQ(WriteFailureText(doserr::kWriteFault), "the disk is full");
  EXPECT_EQ(WriteFailureText(doserr::kPathNotFound), "it cannot be written");
}

}  // namespace
}  // namespace pc
