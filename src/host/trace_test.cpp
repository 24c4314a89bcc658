#include "host/trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <string>
#include <vector>

#include "harness.h"
#include "pc/keyboard.h"
#include "pc/unique_fd.h"

namespace host {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TraceEvents;
using testing_support::WriteFile;

// Opening the trace never waits and never writes into anything but a plain
// file: a FIFO (with or without a reader), a folder, a device and a socket
// are refused with what they are.
TEST(Trace, OnlyAPlainFileIsTaken) {
  TempDir dir;
  const std::string fifo = dir.path() + "/fifo", socket_path = dir.path() + "/socket";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pc::UniqueFd socket_fd(socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {fifo, "it is a FIFO, not a plain file"},
      {dir.path(), "it is a folder, not a plain file"},
      {"/dev/null", "it is a device, not a plain file"},
      {socket_path, "it is a socket, not a plain file"},
      {dir.path() + "/no/such/folder", "cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Trace::Open(c.path, error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  pc::UniqueFd reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));  // with a reader the open succeeds: still refused
  std::string error;
  EXPECT_EQ(Trace::Open(fifo, error), nullptr);
  EXPECT_EQ(error, "it is a FIFO, not a plain file");
}

// A trace path someone else planted (in a folder others may write, as /tmp)
// never makes the door write into a file he chose, nor one he may read:
// a symbolic link, a second name of another file and another user's file are
// refused, and nothing is written.
TEST(Trace, APlantedPathIsRefusedAndNothingIsWritten) {
  TempDir dir;
  const std::string target = dir.path() + "/profile", link = dir.path() + "/link.log";
  const std::string dangling = dir.path() + "/dangling.log", second = dir.path() + "/second.log";
  const std::string others = dir.path() + "/others.log";
  WriteFile(target, "the sysop's own\n");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink((dir.path() + "/made").c_str(), dangling.c_str()), 0);
  ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {link, "it is a symbolic link, not a plain file"},
      {dangling, "it is a symbolic link, not a plain file"},
      {second, "it has another name besides (a hard link), so it is another file's"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Trace::Open(c.path, error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(ReadFile(target), "the sysop's own\n");
  EXPECT_FALSE(testing_support::FileExistsOnHost(dir.path() + "/made"));
  if (geteuid() == 0) {  // only root can give a file away
    WriteFile(others, "");
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_EQ(Trace::Open(others, error), nullptr);
    EXPECT_EQ(error, "it belongs to another user");
  }
}

TEST(Trace, AppendsALinePerEventWithItsTime) {
  TempDir dir;
  const std::string path = dir.path() + "/trace.log";
  std::string error;
  {
    std::unique_ptr<Trace> trace = Trace::Open(path, error);
    ASSERT_TRUE(trace) << error;
    trace->LineSent("COM1", "Hi\r\n");
  }
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // what callers typed is the sysop's alone
  std::unique_ptr<Trace> trace = Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;
  trace->LineRead("COM2",
                  "\xFF\xFD\x01"
                  "3\r",
                  "3\r");
  trace->ConsoleRead("\x1b[19~", {pc::ExtendedKey(pc::scan::kF8)}, false);
  trace->ConsoleRead("\x1b", {}, true);
  trace->ConsoleRead("", {"\x1b"}, false);
  trace->LineHungUp("COM2");
  EXPECT_TRUE(trace->error().empty());
  EXPECT_EQ(TraceEvents(path), (std::vector<std::string>{
                                   R"(COM1 out "Hi\r\n")",
                                   R"(COM2 in "\xff\xfd\x013\r" gives "3\r")",
                                   R"(console in "\e[19~" keys F8)",
                                   R"(console in "\e" keys none, more awaited)",
                                   R"(console time-out keys Esc)",
                                   "COM2 hung up",
                               }));
  std::string first = ReadFile(path).substr(0, ReadFile(path).find('\n'));
  std::string stamp = first.substr(0, first.find(']'));  // the date, the time and the process, as digits 9
  for (char& c : stamp) c = std::isdigit(static_cast<unsigned char>(c)) ? '9' : c;
  EXPECT_EQ(stamp.substr(0, 30), "9999-99-99 99:99:99.999 lorvo[") << first;
  EXPECT_EQ(first.substr(first.find(']')), R"(] COM1 out "Hi\r\n")") << first;
}

TEST(Trace, KeysByName) {
  struct Case {
    std::string key;
    const char* name;
  } cases[] = {
      {"a", "'a'"},
      {"'", "'''"},
      {"\r", "Enter"},
      {"\n", "Ctrl-Enter"},
      {"\b", "Backspace"},
      {"\x1b", "Esc"},
      {"\x03", "^C"},
      {"\x82", R"('\x82')"},
      {pc::ExtendedKey(pc::scan::kF4), "F4"},
      {pc::ExtendedKey(pc::scan::kF7), "F7"},
      {pc::ExtendedKey(pc::scan::kF10), "F10"},
      {pc::ExtendedKey(pc::scan::kAltX), "Alt-X"},
      {pc::ExtendedKey(pc::scan::kAltN), "Alt-N"},
      {pc::ExtendedKey(72), "scan 72"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << c.name;
  EXPECT_EQ(TracedBytes(std::string("\"\\\t\0\x7f ~", 7)), R"("\"\\\t\x00\x7f ~")");
}

// A trace that can no longer be written says so once, for the sysop's log,
// and costs the visit nothing more.
TEST(Trace, AFailedWriteStopsTheTraceAndIsTold) {
  TempDir dir;
  const std::string path = dir.path() + "/trace.log";
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};  // a disk that fills at 100 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    std::unique_ptr<Trace> trace = Trace::Open(path, error);
    if (!trace) _exit(10);
    for (int i = 0; i < 5; ++i) trace->LineSent("COM1", "0123456789");
    bool told = trace->error() == "the trace " + path + " stopped: the disk is full";
    _exit(told ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LE(ReadFile(path).size(), 100u);
}

}  // namespace
}  // namespace host
