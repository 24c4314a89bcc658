// The built door and the files a board hands it, on the host's own files and
// on a fast clock: drop files of today's boards come back as they were
// written, the write-back reaches the board's file wherever it lives, a
// planted link takes nothing away, and nothing the door opens or waits for
// can hold it up past a signal.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "built_door.h"
#include "drop_files.h"
#include "lock_holder.h"

namespace {

using testing_support::Board;
using testing_support::Call;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::FileExistsOnHost;
using testing_support::kPlayerFile;
using testing_support::LineKind;
using testing_support::ReadFile;
using testing_support::SplitLines;
using testing_support::TempDir;

/// A whole visit on a telnet line to the door's end with status 0; the door's stderr.
std::string PlayAVisit(const Board& board) {
  Call call(board, LineKind::kTelnet);
  EXPECT_TRUE(call.door && call.caller);
  if (!call.door || !call.caller) return {};
  testing_support::PlayToTheEnd(*call.caller, true);
  EXPECT_TRUE(call.door->WaitExit(20));
  EXPECT_EQ(call.door->status(), 0);
  return call.door->Stderr();
}

// The samples of today's boards, played and left: every line the door did
// not change comes back byte for byte, line ends included, and the time
// goes into lines 18 and 19 in the form they had.
TEST(DropFilesOnTheHost, TodaysDoorSysComesBackUnharmed) {
  std::signal(SIGPIPE, SIG_IGN);
  for (const char* sample : {"DOOR-52-CRLF.SYS", "DOOR-31-LF.SYS"}) {
    SCOPED_TRACE(sample);
    Board board;
    std::string original = testing_support::Fixture(sample);
    // The caller on COM1, whichever port the sample names.
    original.replace(0, original.find_first_of("\r\n"), "COM1");
    board.Write("DOOR.SYS", original);
    PlayAVisit(board);
    std::vector<std::string> before = SplitLines(original), after = SplitLines(board.Read("DOOR.SYS"));
    ASSERT_EQ(after.size(), before.size());
    const int minutes = std::stoi(after[18]);
    EXPECT_EQ(after[17], std::to_string(minutes * 60));
    EXPECT_LE(std::abs(std::stoi(before[18]) + 5 - minutes), 1);  // five more for the right answer
    after[17] = before[17];
    after[18] = before[18];
    const std::string line_end = original.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string rebuilt;
    for (const std::string& line : after) rebuilt += line + line_end;
    EXPECT_EQ(rebuilt, original);
  }
}

/// Sets or clears the immutable flag (chattr +i) on a folder; false where it cannot be set.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

// The board's DOOR.SYS lies in a node folder of its own: the door reaches
// it through a symbolic link, a second name, or the path itself in a folder
// nobody may add a file to; each time the board's own file gets the time,
// keeps its owner, group and mode, and stays linked as it was.
TEST(DropFilesOnTheHost, TheWriteBackReachesTheBoardsFileWhereverItLives) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* what;
    const char* config_path;
    std::function<void(const Board&)> place;  // makes the door's way to node1/DOOR.SYS
  };
  const Case cases[] = {
      {"symbolic link", "DOOR.SYS",
       [](const Board& b) { ASSERT_EQ(symlink("node1/DOOR.SYS", b.Path("DOOR.SYS").c_str()), 0); }},
      {"hard link", "DOOR.SYS",
       [](const Board& b) { ASSERT_EQ(link(b.Path("node1/DOOR.SYS").c_str(), b.Path("DOOR.SYS").c_str()), 0); }},
      {"folder that takes no new file", "NODE1\\DOOR.SYS", [](const Board&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const std::string node = board.Path("node1"), board_file = board.Path("node1/DOOR.SYS");
    ASSERT_EQ(mkdir(node.c_str(), 0755), 0);
    ASSERT_EQ(rename(board.Path("DOOR.SYS").c_str(), board_file.c_str()), 0);
    board.Write("DOORCONF.CFG", testing_support::CrLf({c.config_path, "TEST BBS", "SAM", "SYSOP"}));
    ASSERT_EQ(chmod(board_file.c_str(), 0660), 0);
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown(board_file.c_str(), 4321, 4322), 0);  // the board's own user
    }
    c.place(board);
    const bool immutable = c.config_path[0] == 'N';
    if (immutable && !SetImmutable(node, true)) {
      std::printf("skipped: the folder cannot be made immutable here\n");
      continue;
    }
    struct stat before {};
    ASSERT_EQ(stat(board_file.c_str(), &before), 0);
    std::string err = PlayAVisit(board);
    if (immutable) SetImmutable(node, false);

    EXPECT_EQ(err.find("Could not"), std::string::npos) << err;
    std::vector<std::string> lines = SplitLines(ReadFile(board_file));
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[17], std::to_string(std::stoi(lines[18]) * 60));  // 9999 before
    struct stat after {}, door_side {};
    ASSERT_EQ(stat(board_file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (std::string(c.what) == "symbolic link") {
      ASSERT_EQ(lstat(board.Path("DOOR.SYS").c_str(), &door_side), 0);
      EXPECT_TRUE(S_ISLNK(door_side.st_mode));
    } else {
      // The same file as before: rewritten in place.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, before.st_nlink);
    }
    testing_support::ExpectNothingLeftBeside(board);
  }
}

// Links planted where the door's files beside went under its number (for
// the numbers the next processes are likely to get) lead to a folder
// outside: nothing reaches it, and the board's file and the caller's new
// files are written where they belong.
TEST(DropFilesOnTheHost, APlantedLinkCannotRedirectAWrite) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  TempDir outside;
  const std::string last = FileExistsOnHost("/proc/sys/kernel/ns_last_pid") ? ReadFile("/proc/sys/kernel/ns_last_pid") : "";
  if (last.empty()) GTEST_SKIP() << "no /proc/sys/kernel/ns_last_pid here";
  const int last_pid = std::stoi(last);
  for (int pid = last_pid + 1; pid <= last_pid + 400; ++pid)
    for (const std::string& name : {std::string("DOOR.SYS"), std::string(kPlayerFile), std::string("Lorvo.Win")}) {
      std::string target = outside.path() + "/" + name + std::to_string(pid);
      ASSERT_EQ(symlink(target.c_str(), board.Path(name + ".lvtmp" + std::to_string(pid)).c_str()), 0);
    }
  std::string err = PlayAVisit(board);
  EXPECT_EQ(err.find("Could not"), std::string::npos) << err;
  EXPECT_TRUE(board.GameFiles().count(kPlayerFile));
  EXPECT_NE(board.Read("DOOR.SYS"), board.drop_before);
  EXPECT_EQ(board.GameFiles().count("Lorvo.Win"), 1u);
  std::vector<std::string> stolen;
  if (DIR* d = opendir(outside.path().c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') stolen.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_TRUE(stolen.empty()) << stolen.front();
}

// A FIFO where the configuration, the drop file or the questions belong is
// refused at once, with a message that names it, instead of holding the
// door in open() where no signal ends it.
TEST(DropFilesOnTheHost, AFifoInPlaceOfAFileIsRefusedAtOnce) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    const char* message;  // on stderr; empty: the caller is told
  };
  const Case cases[] = {
      {"DOORCONF.CFG", "Configuration file ( DOORCONF.CFG ) could not be read: it is a FIFO, not a file!"},
      {"DOOR.SYS", "Could not read ( DOOR.SYS ): it is a FIFO, not a file!"},
      {"LORVO.DAT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::remove(board.Path(c.name).c_str());
    ASSERT_EQ(mkfifo(board.Path(c.name).c_str(), 0644), 0);
    if (c.message[0] != '\0') {
      DoorProcess door(board.path(), DoorOptions());
      ASSERT_TRUE(door.WaitExit(10)) << "the door waits on the FIFO";
      EXPECT_NE(door.status(), 0);
      EXPECT_NE(door.Stderr().find(c.message), std::string::npos) << door.Stderr();
      continue;
    }
    Call call(board, LineKind::kTelnet);
    ASSERT_TRUE(call.door && call.caller);
    // The questions are read before any screen: the caller is told at once.
    EXPECT_TRUE(call.caller->WaitFor("Is Missing Or Cannot Be Read!", 10));
    EXPECT_EQ(call.caller->seen().find("Press Enter To Start Playing"), std::string::npos);
    EXPECT_TRUE(call.door->WaitExitReading(*call.caller, 10)) << "the door waits on the FIFO";
    EXPECT_EQ(call.door->status(), 0);
  }
}

// Another process holds the returning player's file locked and never lets
// go. SIGTERM or SIGHUP ends the door's wait for it, and the call ends in
// order (the drop file written back); with no signal the wait ends by itself
// after 30 seconds, the sysop is told, and the visit goes on to its end.
TEST(DropFilesOnTheHost, ALockWaitEndsOnASignalOrByItself) {
  std::signal(SIGPIPE, SIG_IGN);
  for (int signo : {SIGTERM, SIGHUP, 0}) {
    SCOPED_TRACE(signo == 0 ? "no signal" : strsignal(signo));
    Board board;
    testing_support::SeedReturningPlayer(board);
    testing_support::LockHolder holder(board.Path(kPlayerFile));
    Call call(board, LineKind::kTelnet);
    ASSERT_TRUE(call.door && call.caller);
    ASSERT_TRUE(call.caller->WaitFor("Good Luck And Enjoy"));
    if (signo != 0) {
      // Past the three-second pause, into the wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      ASSERT_FALSE(call.door->PollExit());
      call.door->Signal(signo);
      EXPECT_TRUE(call.door->WaitExitReading(*call.caller, 5)) << "the signal did not end the wait";
      EXPECT_EQ(call.door->status(), 0);
    } else {
      ASSERT_TRUE(call.caller->WaitFor("Press Enter To Start Playing", 20));
      ASSERT_TRUE(call.caller->Send("\r"));
      ASSERT_TRUE(call.caller->WaitFor("To Return To TEST BBS: "));
      ASSERT_TRUE(call.caller->Send("5\r"));
      ASSERT_TRUE(call.caller->WaitFor("Press Enter To Exit", 20));
      ASSERT_TRUE(call.caller->Send("\r"));
      ASSERT_TRUE(call.door->WaitExitReading(*call.caller, 10));
      EXPECT_EQ(call.door->status(), 0);
      EXPECT_NE(call.door->Stderr().find("Could not write ( JANER.DAT ): another node kept it locked for 30 seconds!"),
                std::string::npos)
          << call.door->Stderr();
    }
    EXPECT_NE(board.Read("DOOR.SYS"), board.drop_before);
  }
}

}  // namespace
