#include "pc/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <cerrno>

#include "fake_file_system.h"
#include "harness.h"
#include "pc/record_file.h"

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

/// The host's files, counting how often a folder is read through.
class FolderReadings : public HostFileSystem {
 public:
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    ++readings;
    return HostFileSystem::ListDirectory(path, names);
  }
  int ForEachName(const std::string& path, const std::function<bool(std::string_view)>& visit) override {
    ++readings;
    return HostFileSystem::ForEachName(path, visit);
  }
  int readings = 0;
};

TEST(DosFilesLookup, AShortNameIsFoundInAnyCaseWithoutReadingABigFolder) {
  TempDir dir;
  for (const char* name : {"Ab.dat", "JohTh.dat", "doorconf.cfg", "\x82t.dat", "Lorvo.Win"})
    WriteFile(dir.path() + "/" + name, "x");
  // Enough names that a folder is bigger than the 64 spellings of NEW.DAT
  // on any file system, and smaller than the 256 of JOHTH.DAT.
  for (int i = 0; i < 120; ++i) WriteFile(dir.path() + "/F" + std::to_string(i), "f");
  struct Case {
    const char* asked;
    const char* found;  // "" when absent
    bool folder_read;
  } cases[] = {
      {"Lorvo.Win", "Lorvo.Win", false},       // as given
      {"AB.DAT", "Ab.dat", false},             // another case, spelled out
      {"ab.DAT", "Ab.dat", false},
      {"NEW.DAT", "", false},                  // a new player's file: absent, the folder unread
      {"JOHTH.DAT", "JohTh.dat", true},        // more spellings than the folder has names
      {"DOORCONF.CFG", "doorconf.cfg", true},  // more letters than are spelled out
      {"MISSINGNAME.TXT", "", true},
      {"\x82T.DAT", "\x82t.dat", true},        // a byte past ASCII, which a locale may fold
  };
  for (const Case& c : cases) {
    FolderReadings host;
    DosFiles files(host, dir.path());
    Resolved r = files.Resolve(c.asked);
    EXPECT_EQ(r.exists, *c.found != 0) << c.asked;
    EXPECT_EQ(r.host_path, dir.path() + "/" + (*c.found ? c.found : c.asked)) << c.asked;
    EXPECT_EQ(host.readings > 0, c.folder_read) << c.asked;
  }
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
  // What is no file is refused at once, whatever the limit.
  EXPECT_EQ(files.ReadFile("/dev/zero", &error, 100000), std::nullopt);
  EXPECT_EQ(error, doserr::kIsDevice);
  ASSERT_EQ(mkfifo((dir.path() + "/FIFO.DAT").c_str(), 0644), 0);
  EXPECT_EQ(files.ReadFile("FIFO.DAT", &error), std::nullopt);
  EXPECT_EQ(error, doserr::kIsFifo);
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

// The board's drop file may be a link to a file elsewhere, a file with a
// second name, or a file of the board's own user: the write-back reaches
// that file and leaves it as the board had it.
TEST_F(DosFilesTest, ReplaceFileRewritesTheFileWhereverItLives) {
  const std::string node = dir.path() + "/node1";
  ASSERT_EQ(mkdir(node.c_str(), 0755), 0);
  const std::string board_file = node + "/DOOR.SYS", door_file = dir.path() + "/DOOR.SYS";
  struct Case {
    const char* what;
    bool root_only;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"symbolic link", false, [&] { ASSERT_EQ(symlink("node1/DOOR.SYS", door_file.c_str()), 0); }},
      {"hard link", false, [&] { ASSERT_EQ(link(board_file.c_str(), door_file.c_str()), 0); }},
      {"another owner", true,
       [&] {
         ASSERT_EQ(chown(board_file.c_str(), 4321, 4322), 0);
         ASSERT_EQ(symlink("node1/DOOR.SYS", door_file.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root_only && geteuid() != 0) continue;
    std::remove(door_file.c_str());
    WriteFile(board_file, "old\r\n");
    ASSERT_EQ(chmod(board_file.c_str(), 0640), 0);
    c.make();
    struct stat before {}, after {}, link_after {};
    ASSERT_EQ(stat(board_file.c_str(), &before), 0);
    EXPECT_EQ(files.ReplaceFile("door.sys", "new\r\n"), doserr::kNone);
    EXPECT_EQ(ReadFile(board_file), "new\r\n");
    ASSERT_EQ(stat(board_file.c_str(), &after), 0);
    ASSERT_EQ(lstat(door_file.c_str(), &link_after), 0);
    if (std::string(c.what) == "hard link") {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, 2u);
      EXPECT_EQ(link_after.st_ino, after.st_ino);
    } else {
      EXPECT_TRUE(S_ISLNK(link_after.st_mode));
    }
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(files.FindFirst("*.lvtmp*", 0x3F), doserr::kNoMoreFiles);
    EXPECT_EQ(files.FindFirst("node1\\*.lvtmp*", 0x3F), doserr::kNoMoreFiles);
  }
}

// A link planted where the file beside the drop file went before (its name
// and the door's number) leads nowhere: the new file is made under a name
// nobody can guess, afresh. A player file or bulletin that is a link is
// refused, not followed.
TEST_F(DosFilesTest, APlantedLinkCannotRedirectAWrite) {
  const std::string outside = dir.path() + "/Games/elsewhere";
  const std::string planted = dir.path() + "/DOOR.SYS.lvtmp" + std::to_string(getpid());
  ASSERT_EQ(symlink(outside.c_str(), planted.c_str()), 0);
  EXPECT_EQ(files.ReplaceFile("DOOR.SYS", "new\r\n"), doserr::kNone);
  EXPECT_EQ(ReadFile(dir.path() + "/DOOR.SYS"), "new\r\n");
  EXPECT_FALSE(testing_support::FileExistsOnHost(outside));

  WriteFile(outside, "not a player file");
  ASSERT_EQ(symlink("Games/elsewhere", (dir.path() + "/JOHTH.DAT").c_str()), 0);
  EXPECT_EQ(files.CreateNewFile("JOHTH.DAT", "records"), doserr::kFileExists);
  RecordFile f;
  EXPECT_EQ(f.Open(files, "JOHTH.DAT", 128, false, true), doserr::kSymbolicLink);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.Open(files, "JOHTH.DAT", 128, true, false), doserr::kSymbolicLink);
  EXPECT_EQ(ReadFile(outside), "not a player file");
  // The drop file's own record kind follows the board's link.
  EXPECT_EQ(f.Open(files, "JOHTH.DAT", 4, false, false, true), doserr::kNone);
  EXPECT_EQ(f.Read(1), "not ");
}

// Each step of making a file whole failing on its own: the DOS error, and the
// folder as it was (the old file, or none, and no file left beside it).
TEST(DosFilesFaults, ReplaceAndCreateAreWholeOrNothing) {
  using Step = testing_support::FakeFileSystem::Step;
  struct Case {
    const char* what;
    std::function<void(testing_support::FakeFileSystem&)> fault;
    int replace_error;  // replacing DOOR.SYS, which holds "old"
    int create_error;   // making JOHTH.DAT, which is not there
  };
  const Case cases[] = {
      {"no fault", [](auto&) {}, doserr::kNone, doserr::kNone},
      {"open", [](auto& fs) { fs.Fail(Step::kOpen, "", EIO, 0); }, doserr::kGeneralFailure, doserr::kGeneralFailure},
      {"a write", [](auto& fs) { fs.Fail(Step::kWrite, "", EIO, 0); }, doserr::kGeneralFailure,
       doserr::kGeneralFailure},
      {"disk full", [](auto& fs) { fs.FillDisk(3); }, doserr::kWriteFault, doserr::kWriteFault},
      {"file-size limit", [](auto& fs) { fs.Fail(Step::kWrite, "", EFBIG, 0); }, doserr::kWriteFault,
       doserr::kWriteFault},
      {"read-only file", [](auto& fs) { fs.ChangeMode("/bbs/DOOR.SYS", 0444); }, doserr::kAccessDenied,
       doserr::kNone},
      // The file itself is writable, but neither its folder nor the current
      // directory (the same) takes the journal a rewrite in place needs: it
      // stays as it was rather than risk a torn one; a new one has no room.
      {"unwritable folder", [](auto& fs) { fs.ChangeMode("/bbs", 0555); }, doserr::kCannotMake, doserr::kCannotMake},
      {"too many open files", [](auto& fs) { fs.Fail(Step::kOpen, "", EMFILE, 0); }, doserr::kTooManyOpenFiles,
       doserr::kTooManyOpenFiles},
      {"rename", [](auto& fs) { fs.Fail(Step::kRename, "", EIO, 0); }, doserr::kGeneralFailure, doserr::kNone},
      {"link", [](auto& fs) { fs.Fail(Step::kLink, "", EIO, 0); }, doserr::kNone, doserr::kGeneralFailure},
      // A file system without hard links: the file is made in place, exclusively.
      {"no hard links", [](auto& fs) { fs.Fail(Step::kLink, "", EPERM, 0); }, doserr::kNone, doserr::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::FakeFileSystem fs;
    fs.MakeDirectory("/bbs");
    fs.WriteFile("/bbs/DOOR.SYS", "old", 0640);
    c.fault(fs);
    DosFiles files(fs, "/bbs");
    EXPECT_EQ(files.ReplaceFile("door.sys", "new bytes"), c.replace_error);
    EXPECT_EQ(fs.ReadFile("/bbs/DOOR.SYS"), c.replace_error == doserr::kNone ? "new bytes" : "old");
    EXPECT_EQ(files.CreateNewFile("JOHTH.DAT", "records"), c.create_error);
    EXPECT_EQ(fs.ReadFile("/bbs/JOHTH.DAT"),
              c.create_error == doserr::kNone ? std::optional<std::string>("records") : std::nullopt);
    std::vector<std::string> left = fs.Names("/bbs");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (c.create_error == doserr::kNone ? std::vector<std::string>{"DOOR.SYS", "JOHTH.DAT"}
                                                     : std::vector<std::string>{"DOOR.SYS"}));
    pc::FileStatus status;
    ASSERT_EQ(fs.Status("/bbs/DOOR.SYS", status), 0);
    EXPECT_EQ(status.mode, c.what == std::string("read-only file") ? 0444u : 0640u);  // as the file had them
  }
}

// Where the file cannot be replaced (its owner cannot be given, its folder
// takes no new name) it is rewritten in place, whole, its journal beside it
// or, where its folder takes no name, in the current directory (the door's
// own): a write that cannot go in whole leaves the old bytes, and no journal
// stays. With no place for a journal the file is not touched.
TEST(DosFilesFaults, InPlaceRewritesAreWholeOrNothing) {
  using testing_support::FakeFileSystem;
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> setup;
    std::string bytes;
    int error;
  };
  const Case cases[] = {
      {"another owner", [](FakeFileSystem& fs) { fs.ChangeOwner("/bbs/DOOR.SYS", 2000, 2000); }, "longer bytes", 0},
      {"unwritable folder", [](FakeFileSystem& fs) { fs.ChangeMode("/bbs", 0555); }, "x", 0},
      {"unwritable folder, disk full",
       [](FakeFileSystem& fs) {
         fs.ChangeMode("/bbs", 0555);
         fs.FullFor("DOOR.SYS");
       },
       "longer bytes", doserr::kWriteFault},
      {"unwritable folder, the journal's write fails",
       [](FakeFileSystem& fs) {
         fs.ChangeMode("/bbs", 0555);
         fs.Fail(FakeFileSystem::Step::kWrite, "DOOR.SYS", EIO, 1);
       },
       "x", doserr::kGeneralFailure},
      {"unwritable folder, the file's write fails",
       [](FakeFileSystem& fs) {
         fs.ChangeMode("/bbs", 0555);
         fs.Fail(FakeFileSystem::Step::kWrite, "DOOR.SYS", EIO, 2);
       },
       "x", doserr::kGeneralFailure},
      {"no folder takes a journal",
       [](FakeFileSystem& fs) {
         fs.ChangeMode("/bbs", 0555);
         fs.ChangeMode("/door", 0555);
       },
       "x", doserr::kCannotMake},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    fs.MakeDirectory("/bbs");
    fs.MakeDirectory("/door");
    fs.WriteFile("/bbs/DOOR.SYS", "old", 0666);
    c.setup(fs);
    DosFiles files(fs, "/door");
    EXPECT_EQ(files.ReplaceFile("/bbs/DOOR.SYS", c.bytes), c.error);
    EXPECT_EQ(fs.ReadFile("/bbs/DOOR.SYS"), c.error == 0 ? c.bytes : "old");
    EXPECT_EQ(fs.Names("/bbs"), std::vector<std::string>{"DOOR.SYS"});
    EXPECT_EQ(fs.Names("/door"), std::vector<std::string>{});
    FileStatus status;
    ASSERT_EQ(fs.Status("/bbs/DOOR.SYS", status), 0);
    EXPECT_EQ(status.mode, 0666u);
    EXPECT_EQ(status.owner, std::string(c.what) == "another owner" ? 2000u : 1000u);
  }
}

// What the door writes is on the disk before it counts as written: the new
// file's bytes before the rename or link, the folder after it.
TEST(DosFilesFaults, DataThenTheFolderGoToTheDisk) {
  testing_support::FakeFileSystem fs;
  fs.MakeDirectory("/bbs");
  fs.WriteFile("/bbs/DOOR.SYS", "old");
  DosFiles files(fs, "/bbs");
  ASSERT_EQ(files.ReplaceFile("DOOR.SYS", "new"), doserr::kNone);
  ASSERT_EQ(files.ReplaceFile("DOOR.SYS", "again"), doserr::kNone);
  ASSERT_EQ(files.CreateNewFile("JOHTH.DAT", "records"), doserr::kNone);
  const std::vector<std::string>& e = fs.events();
  ASSERT_EQ(e.size(), 9u);
  const std::string temp = e[0].substr(5);
  // The name beside: the file's, the door's number, and sixteen hex digits of chance.
  const std::string stem = "/bbs/DOOR.SYS.lvtmp" + std::to_string(getpid()) + ".";
  ASSERT_EQ(temp.substr(0, stem.size()), stem);
  EXPECT_EQ(temp.size(), stem.size() + 16);
  EXPECT_EQ(e[1], "rename " + temp + " /bbs/DOOR.SYS");
  EXPECT_EQ(e[2], "syncdir /bbs");
  EXPECT_NE(e[3], e[0]);  // the next one has another name
  const std::string made = e[6].substr(5);
  EXPECT_EQ(e[7], "link " + made + " /bbs/JOHTH.DAT");
  EXPECT_EQ(e[8], "syncdir /bbs");
}

// The files made beside the door's own go into a folder of their own inside
// its folder, so the start-up reads that alone and not a folder of a million
// player files: the start that makes it takes what older doors left beside,
// and later ones sweep it only (a stale file left beside stays). Where it is
// no folder the door may trust, every start reads the whole folder and the
// files go beside their own, as before there was one.
TEST(DosFilesFaults, FilesBesideTheDoorsOwnGoInAFolderOfTheirOwnWhereItCanBe) {
  using testing_support::FakeFileSystem;
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> setup;
    bool own_folder;
    bool first_sweep_reads_all;
  };
  const Case cases[] = {
      {"made at the first start", [](FakeFileSystem&) {}, true, true},
      {"there already", [](FakeFileSystem& fs) { static_cast<void>(fs.MakeDirectory("/door/.lvtmp", 0700)); }, true,
       false},
      {"a file of that name", [](FakeFileSystem& fs) { fs.WriteFile("/door/.lvtmp", "x"); }, false, true},
      {"writable by others who may not write the door's folder",
       [](FakeFileSystem& fs) { static_cast<void>(fs.MakeDirectory("/door/.lvtmp", 0777)); }, false, true},
      {"not writable by the door",
       [](FakeFileSystem& fs) { static_cast<void>(fs.MakeDirectory("/door/.lvtmp", 0555)); }, false, true},
  };
  constexpr int kLive = 4242;
  const std::string dead = ".lvtmp99999.0123456789abcdef";
  const std::string live = ".lvtmp" + std::to_string(kLive) + ".0123456789abcdef";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    static_cast<void>(fs.MakeDirectory("/door", 0755));
    fs.Runs(kLive);
    fs.WriteFile("/door/OLD.DAT" + dead, "left by an older door");
    c.setup(fs);
    DosFiles files(fs, "/door");
    files.RemoveStaleTemporaries();
    EXPECT_NE(fs.ReadFile("/door/OLD.DAT" + dead).has_value(), c.first_sweep_reads_all);

    const std::string own = c.own_folder ? "/door/.lvtmp/" : "/door/";
    fs.WriteFile(own + "JOHTH.DAT" + dead, "a killed door's");
    fs.WriteFile(own + "JANOE.DAT" + live, "a live node's");
    fs.WriteFile("/door/NEW.DAT" + dead, "beside");
    files.RemoveStaleTemporaries();
    EXPECT_FALSE(fs.ReadFile(own + "JOHTH.DAT" + dead));
    EXPECT_TRUE(fs.ReadFile(own + "JANOE.DAT" + live));
    EXPECT_EQ(fs.ReadFile("/door/NEW.DAT" + dead).has_value(), c.own_folder);

    ASSERT_EQ(files.CreateNewFile("JOHTH.DAT", "records"), doserr::kNone);
    ASSERT_EQ(files.ReplaceFile("JOHTH.DAT", "more records"), doserr::kNone);
    EXPECT_EQ(fs.ReadFile("/door/JOHTH.DAT"), "more records");
    const std::string made = own + "JOHTH.DAT.lvtmp" + std::to_string(getpid()) + ".";
    int placed = 0;
    for (const std::string& event : fs.events())
      if (event.starts_with("link ") || event.starts_with("rename ")) {
        EXPECT_EQ(event.substr(event.find(' ') + 1, made.size()), made) << event;
        ++placed;
      }
    EXPECT_EQ(placed, 2);
    EXPECT_EQ(fs.events().back(), "syncdir /door");
  }
}

// Each error a file can meet on the host, in the words the sysop reads.
TEST(WriteFailureText, NamesTheRealCause) {
  struct Case {
    int error_number;
    const char* text;
  };
  const Case cases[] = {
      {EACCES, "it is read-only"},
      {EPERM, "it is read-only"},
      {EROFS, "the disk is read-only"},
      {ENOSPC, "the disk is full"},
      {EDQUOT, "the disk is full"},
      {EFBIG, "the disk is full"},
      {EMFILE, "too many files are open"},
      {ENFILE, "too many files are open"},
      {EIO, "the disk could not be read or written"},
      {ENOENT, "the file is gone"},
      {ENOTDIR, "its folder is not there"},
      {EISDIR, "it is a folder, not a file"},
      {ELOOP, "it is a symbolic link"},
      {not_a_file::kFifo, "it is a FIFO, not a file"},
      {not_a_file::kDevice, "it is a device, not a file"},
      {not_a_file::kSocket, "it is a socket, not a file"},
      {ENAMETOOLONG, "file name too long"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteFailureText(WriteError(c.error_number)), c.text) << c.error_number;
  // In a folder, no permission is the folder's; in a read, it is no read-only file.
  EXPECT_EQ(WriteFailureText(FolderError(EACCES)), "its folder may not be written");
  EXPECT_EQ(WriteFailureText(FolderError(ENOSPC)), "the disk is full");
  EXPECT_EQ(WriteFailureText(ReadError(EACCES)), "it may not be read");
  EXPECT_EQ(WriteFailureText(ReadError(EIO)), "the disk could not be read");
  EXPECT_EQ(WriteFailureText(doserr::kLockViolation), "another node kept it locked for 30 seconds");
}

}  // namespace
}  // namespace pc
