/*
 * Drives SysopLog against files in a temporary folder, a bound socket, a FIFO and a captured
 * stderr, then compares the sink it settled on or the text that arrived. Messages strips the stamp
 * and process id from log file lines so that tests can compare plain text, while OnStderr collects
 * what goes to descriptor 2. FakeSyslog only lets the probe for a daemon succeed; text handed to
 * syslog is not read back.
 */
#include "host/sysop_log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "harness.h"

namespace host {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

/// The lines of a log file, each without its time stamp and process.
std::vector<std::string> Messages(const std::string& path) {
  std::stringstream text(ReadFile(path));
  std::vector<std::string> lines;
  // The stamp "YYYY-MM-DD HH:MM:SS" takes 19 characters and this tag follows it directly, so the
  // message starts at 19 + who.size(). A line without the tag at that place, such as one written
  // before the log was opened, is kept whole.
  const std::string who = " lorvo[" + std::to_string(getpid()) + "] ";
  for (std::string line; std::getline(text, line);)
    lines.push_back(line.size() > 19 + who.size() && line.compare(19, who.size(), who) == 0
                        ? line.substr(19 + who.size())
                        : line);
  return lines;
}

/// A datagram socket bound at `path`, as a syslog daemon listens.
struct FakeSyslog {
  // SyslogListens tries a datagram connect first, and that succeeds once a socket is bound at the
  // path; nothing has to read from it. The zeroed address and the copy limit of one byte less than
  // the field keep the path terminated.
  explicit FakeSyslog(const std::string& path) : fd(socket(AF_UNIX, SOCK_DGRAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~FakeSyslog() { close(fd); }
  int fd;
};

/// What the log writes on stderr while `write` runs.
std::string OnStderr(const std::function<void()>& write) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "<no pipe>";
  int saved = dup(STDERR_FILENO);
  dup2(pipe_fds[1], STDERR_FILENO);
  close(pipe_fds[1]);
  // Runs to its end before anything is read, so its output must fit in the pipe's buffer or the
  // write would block.
  write();
  // Putting the old stderr back also closes the pipe's last write end. Without that, the read
  // below would wait forever when nothing was written, instead of returning 0 for an empty result.
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string out(65536, '\0');
  ssize_t n = read(pipe_fds[0], out.data(), out.size());
  close(pipe_fds[0]);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

TEST(SysopLog, TheSinkFollowsWhereTheCallerIs) {
  EXPECT_EQ(SysopLog::Choose("", false), SysopLog::Sink::kStderr);
  EXPECT_EQ(SysopLog::Choose("", true), SysopLog::Sink::kSyslog);
  // A named file wins whatever the caller flag says; the flag decides only when the name is empty.
  EXPECT_EQ(SysopLog::Choose("/var/log/lorvo.log", true), SysopLog::Sink::kFile);
  EXPECT_EQ(SysopLog::Choose("/var/log/lorvo.log", false), SysopLog::Sink::kFile);
}

TEST(SysopLog, AFileTakesOneStampedLinePerMessageAndIsAppendedTo) {
  TempDir dir;
  std::string path = dir.path() + "/lorvo.log";
  testing_support::WriteFile(path, "an older line\n");
  {
    SysopLog log({path, true});
    EXPECT_EQ(log.sink(), SysopLog::Sink::kFile);
    log.Write("Could not find ( DOOR.SYS )!");
    // The node is set between two messages on purpose: the first must carry no prefix, the later
    // ones "node 3: ".
    log.SetNode(3);
    log.Write("Could not write ( Lorvo.Win ): it is read-only!");
    log.WriteCallEnd("JANE CALLER, 5 minutes left: left");
  }
  EXPECT_EQ(Messages(path), (std::vector<std::string>{"an older line", "Could not find ( DOOR.SYS )!",
                                                      "node 3: Could not write ( Lorvo.Win ): it is read-only!",
                                                      "node 3: JANE CALLER, 5 minutes left: left"}));
  // Each line begins with its local time, YYYY-MM-DD HH:MM:SS.
  std::stringstream text(ReadFile(path));
  std::string line;
  // Skips the older line, which was there before the log and has no stamp.
  std::getline(text, line);
  while (std::getline(text, line)) {
    // Each d stands for any digit; the other characters must match exactly.
    const std::string shape = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < shape.size(); ++i)
      EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i])
          << line;
  }
}

TEST(SysopLog, WhatCannotGoWhereItShouldFallsBackInAFixedOrder) {
  // The log file, syslog, lorvo.log in the door's folder, stderr where the
  // caller cannot see it: each sink passed over is named on the next.
  TempDir dir;
  const std::string folder_file = dir.path() + "/lorvo.log";
  const std::string listening = dir.path() + "/log-socket";
  FakeSyslog syslog_daemon(listening);
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string log_file;
    bool caller_sees_stderr;
    std::string syslog_socket;
    SysopLog::Sink sink;
    const char* first_line;  // in the folder's file, when it is the sink
  } cases[] = {
      {"a log file in no folder, syslog listening", "/nonexistent-folder/lorvo.log", false, listening,
       SysopLog::Sink::kSyslog, nullptr},
      {"a log file in no folder, no syslog", "/nonexistent-folder/lorvo.log", true, dir.path() + "/none",
       SysopLog::Sink::kFile, "cannot open the log file /nonexistent-folder/lorvo.log: No such file or directory"},
      {"a FIFO nobody reads (no waiting in open)", fifo, true, dir.path() + "/none", SysopLog::Sink::kFile,
       "cannot open the log file"},
      {"the caller on stdio, no syslog", "", true, dir.path() + "/none", SysopLog::Sink::kFile,
       "no syslog daemon listens on"},
      {"the caller on stdio, syslog listening", "", true, listening, SysopLog::Sink::kSyslog, nullptr},
      {"the caller not on stdio", "", false, dir.path() + "/none", SysopLog::Sink::kStderr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log appends, so a file left by the previous case would put old lines ahead of this one's
    // faults.
    unlink(folder_file.c_str());
    SysopLog::Places places{c.log_file, c.caller_sees_stderr, folder_file, c.syslog_socket};
    std::string err = OnStderr([&] {
      SysopLog log(places);
      // Asking for the sink already opens it, and the faults of the sinks passed over are written
      // at that moment, ahead of "a fault".
      EXPECT_EQ(log.sink(), c.sink);
      if (c.sink == SysopLog::Sink::kFile) log.Write("a fault");
    });
    if (c.sink != SysopLog::Sink::kStderr) {
      EXPECT_EQ(err, "");
    }
    if (!c.first_line) continue;
    std::vector<std::string> lines = Messages(folder_file);
    // One line for each sink passed over, then the message. With no log file named, only syslog
    // fails, giving 2 lines; with a bad log file, both it and syslog fail, giving 3.
    ASSERT_GE(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the line may hold a temporary path.
    EXPECT_EQ(lines[0].rfind(c.first_line, 0), 0u) << lines[0];
    EXPECT_EQ(lines.back(), "a fault");
  }
}

TEST(SysopLog, StderrLinesNameTheNodeAndTheProgramOnce) {
  struct Case {
    bool board_names_program;
    std::string expected;
  } cases[] = {
      {false, "lorvo: node 2: Could not find ( DOOR.SYS )!\nlorvo: node 2, JANE CALLER, 5 minutes left: left\n"},
      // Synchronet puts "lorvo: " before each line it logs.
      {true, "node 2: Could not find ( DOOR.SYS )!\nnode 2, JANE CALLER, 5 minutes left: left\n"},
  };
  for (const Case& c : cases) {
    // The defaults name no log file and let stderr be used, so stderr is the first sink tried.
    SysopLog::Places places;
    places.board_names_program = c.board_names_program;
    EXPECT_EQ(OnStderr([&] {
                SysopLog log(places);
                log.SetNode(2);
                log.Write("Could not find ( DOOR.SYS )!");
                log.WriteCallEnd("JANE CALLER, 5 minutes left: left");
              }),
              c.expected);
  }
}

TEST(SysopLog, ALongMessageIsCutAndMarked) {
  TempDir dir;
  const std::string path = dir.path() + "/lorvo.log";
  // A name of 80 KB, in two-byte UTF-8 characters: the cut falls between two.
  std::string name;
  for (int i = 0; i < 40000; ++i) name += "\xC3\xA9";
  {
    SysopLog log({path, true});
    log.WriteCallEnd("X" + name + ", 5 minutes left: left");
  }
  std::vector<std::string> lines = Messages(path);
  ASSERT_EQ(lines.size(), 1u);
  // X is byte 0, so the two-byte characters start at odd offsets and offset 1024 falls on a second
  // byte. The cut steps back to 1023, which leaves X and 1022 bytes of the name, or 511 whole
  // characters. The mark is added after the cut, so the message ends up longer than
  // kMostLineBytes.
  EXPECT_EQ(lines[0], "X" + name.substr(0, SysopLog::kMostLineBytes - 2) + SysopLog::kCutMark);
}

}  // namespace
}  // namespace host
