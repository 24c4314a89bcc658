// The built program with a real caller: over a telnet connection through
// listen:, and on a pty handed over as stdio, as BBSes run native doors.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using testing_support::CrLf;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

/// A board directory set up for a caller on COM1 at 38400.
struct Board {
  Board() {
    WriteFile(Path("DOORCONF.CFG"), CrLf({"DOOR.SYS", "TEST BBS", "SAM", "SYSOP"}));
    WriteFile(Path("DOOR.SYS"), CrLf({"COM1:", "38400", "8", "1", "N", "Y", "N", "0", "0", "JANE CALLER",
                                      "Springfield, IL", "217 555-0100", "217 555-0101", "SECRET", "100", "12",
                                      "11-29-2026", "9999", "60", "GR", "24", "N", "1", "1", "12-31-2099", "7", "Z",
                                      "0", "0", "1000"}));
    WriteFile(Path("LORVO.DAT"), ReadFile(testing_support::SourcePath("data/LORVO.DAT")));
  }
  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  std::string DropFileLine(int number) const {
    std::string text = ReadFile(Path("DOOR.SYS"));
    size_t at = 0;
    for (int i = 1; i < number; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
  }
  TempDir dir;
};

/// The door as a child process in the board's directory.
struct DoorProcess {
  /// Starts the program; `stdio` (when not -1) becomes its stdin and stdout.
  DoorProcess(const Board& board, const std::string& com1, int stdio = -1) {
    pid = fork();
    if (pid == 0) {
      if (chdir(board.dir.path().c_str()) != 0) _exit(120);
      int err = open((board.dir.path() + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, 2);
      if (stdio >= 0) {
        dup2(stdio, 0);
        dup2(stdio, 1);
      } else {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
      }
      // Nothing of the test's own (the pty's other side) stays open in the door.
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      setenv("LORVO_COM1", com1.c_str(), 1);
      setenv("LORVO_LOCAL", "none", 1);
      unsetenv("LORVO_COM2");
      execl(LORVO_BINARY, LORVO_BINARY, "DOORCONF.CFG", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~DoorProcess() {
    if (pid > 0 && !exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  /// Waits for the end; false when it did not come within the time.
  bool WaitExit(double seconds) {
    double end = NowSeconds() + seconds;
    while (NowSeconds() < end) {
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        exited = true;
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return true;
      }
      usleep(10000);
    }
    return false;
  }
  pid_t pid = -1;
  bool exited = false;
  int status = -1;
};

/// The caller's end of the line: reads what comes and answers at prompts.
struct Caller {
  explicit Caller(int line_fd) : fd(line_fd) {}
  /// Reads until `text` has arrived (after what earlier waits consumed).
  bool WaitFor(const std::string& text, double seconds = 30) {
    double end = NowSeconds() + seconds;
    for (;;) {
      size_t at = seen.find(text, consumed);
      if (at != std::string::npos) {
        consumed = at + text.size();
        return true;
      }
      double left = end - NowSeconds();
      if (left <= 0 || !ReadSome(static_cast<int>(left * 1000))) return false;
    }
  }
  bool ReadSome(int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      closed = true;
      return false;
    }
    seen.append(buf, static_cast<size_t>(n));
    return true;
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  /// Reads to the end of the line (the door closed it).
  void ReadToEnd(double seconds) {
    double end = NowSeconds() + seconds;
    while (!closed && NowSeconds() < end) ReadSome(100);
  }
  int fd;
  std::string seen;
  size_t consumed = 0;
  bool closed = false;
};

/// A loopback port that was free a moment ago.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

/// True once the process catches the signal (its handler is installed).
bool Catches(pid_t pid, int signo, double seconds) {
  double end = NowSeconds() + seconds;
  while (NowSeconds() < end) {
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("SigCgt:");
    if (at != std::string::npos && (std::stoull(status.substr(at + 7), nullptr, 16) >> (signo - 1) & 1)) return true;
    usleep(10000);
  }
  return false;
}

/// Connects to the door's telnet server, retrying while it starts.
int ConnectTo(int port) {
  double end = NowSeconds() + 10;
  while (NowSeconds() < end) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    usleep(20000);
  }
  return -1;
}

/// Plays to the first question and quits; `enter` is what the caller's Enter key sends.
void PlayAVisit(Caller& caller, const std::string& enter) {
  ASSERT_TRUE(caller.WaitFor("Sends A Lorvo Howdy To JANE CALLER!"));
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing"));
  caller.Send(enter);
  ASSERT_TRUE(caller.WaitFor("To Return To TEST BBS: "));
  caller.Send("5" + enter);
  ASSERT_TRUE(caller.WaitFor("Press Enter To Exit"));
  caller.Send(enter);
  ASSERT_TRUE(caller.WaitFor("Thanks For Playing Lorvo Trivia"));
}

TEST(EndToEnd, ATelnetCallerPlaysAVisitThroughListen) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  int port = FreePort();
  DoorProcess door(board, "listen:127.0.0.1:" + std::to_string(port));
  int s = ConnectTo(port);
  ASSERT_GE(s, 0);
  Caller caller(s);
  ASSERT_TRUE(caller.WaitFor("\xFF\xFB\x01\xFF\xFB\x03"));  // WILL ECHO, WILL SGA
  caller.Send("\xFF\xFD\x01\xFF\xFD\x03");
  PlayAVisit(caller, "\r\n");  // the telnet newline is one Enter
  ASSERT_TRUE(door.WaitExit(10)) << ReadFile(board.Path("stderr.txt"));
  EXPECT_EQ(door.status, 0);
  caller.ReadToEnd(2);
  EXPECT_TRUE(caller.closed);  // one caller, and the door hung up at the end
  EXPECT_NE(board.DropFileLine(18), "9999");
  close(s);
}

TEST(EndToEnd, ACallerOnAPtyPlaysAVisitThroughStdio) {
  Board board;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  DoorProcess door(board, "stdio", slave);
  close(slave);
  Caller caller(master);
  PlayAVisit(caller, "\r");  // a raw line: a terminal's Enter is CR
  ASSERT_TRUE(door.WaitExit(10)) << ReadFile(board.Path("stderr.txt"));
  EXPECT_EQ(door.status, 0);
  EXPECT_NE(board.DropFileLine(18), "9999");
  // The raw line kept CR LF as sent: the door's line ends arrived untouched.
  EXPECT_NE(caller.seen.find("\r\n"), std::string::npos);
  close(master);
}

TEST(EndToEnd, ClosingTheConnectionMidVisitEndsTheDoorWithinASecond) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  int port = FreePort();
  DoorProcess door(board, "listen:127.0.0.1:" + std::to_string(port));
  int s = ConnectTo(port);
  ASSERT_GE(s, 0);
  Caller caller(s);
  ASSERT_TRUE(caller.WaitFor("Sends A Lorvo Howdy To JANE CALLER!"));  // the title's pause begins
  double hung_up = NowSeconds();
  close(s);
  ASSERT_TRUE(door.WaitExit(5)) << ReadFile(board.Path("stderr.txt"));
  EXPECT_LT(NowSeconds() - hung_up, 1.0);
  EXPECT_EQ(door.status, 0);
  EXPECT_NE(board.DropFileLine(18), "9999");
}

TEST(EndToEnd, ClosingThePtyMidVisitEndsTheDoorWithinASecond) {
  Board board;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  DoorProcess door(board, "stdio", slave);
  close(slave);
  Caller caller(master);
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing"));  // waiting at a prompt
  double hung_up = NowSeconds();
  close(master);
  ASSERT_TRUE(door.WaitExit(5)) << ReadFile(board.Path("stderr.txt"));
  EXPECT_LT(NowSeconds() - hung_up, 1.0);
  EXPECT_NE(board.DropFileLine(18), "9999");
}

TEST(EndToEnd, SighupWhileWaitingForTheCallerEndsTheDoor) {
  Board board;
  int port = FreePort();
  DoorProcess door(board, "listen:127.0.0.1:" + std::to_string(port));
  // Once the door's handler is in, it is waiting (or about to wait) in poll for a caller.
  ASSERT_TRUE(Catches(door.pid, SIGHUP, 20));
  kill(door.pid, SIGHUP);
  ASSERT_TRUE(door.WaitExit(5)) << ReadFile(board.Path("stderr.txt"));
  EXPECT_EQ(door.status, 0);
  EXPECT_NE(board.DropFileLine(18), "9999");
}

}  // namespace
