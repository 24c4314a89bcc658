#pragma once
// The built door as a child process, and the caller's end of its line: the
// door's environment (its host settings and the fast clock), its
// descriptors, limits and stderr; reading what the door sends and answering;
// socket pairs and loopback listen addresses.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// The built lorvo program.
inline std::string LorvoBinary() { return LORVO_BINARY; }

/// Seconds on the monotonic clock (the test's own: never the fast one).
double NowSeconds();

/// True when the tests (and so the door they start) are built with
/// AddressSanitizer, which cannot run under a small memory limit.
bool BuiltWithAddressSanitizer();

/// How fast the door's clock runs in tests that do not measure seconds: its
/// pauses, inactivity limit and poll() timeouts all pass this many times
/// faster (libfaketime on the door alone). At 20 the inactivity limit is 15
/// real seconds, well beyond any wait of a test for its door.
inline constexpr int kFastClockRate = 20;
/// The door on the host's own clock, for tests that measure seconds.
inline constexpr int kRealClock = 1;

/// How the door is started.
struct DoorOptions {
  /// LORVO_COM1; empty leaves it unset.
  std::string com1;
  /// Becomes the door's stdin and stdout when not -1 (else /dev/null).
  int stdio = -1;
  /// LORVO_LOCAL.
  std::string local = "none";
  /// The command line after the program's name.
  std::vector<std::string> args = {"DOORCONF.CFG"};
  /// More environment settings (TERM, LANG, ...).
  std::vector<std::pair<std::string, std::string>> env;
  /// RLIMIT_FSIZE for the door in bytes (a full disk), or -1 for none.
  long file_size_limit = -1;
  /// RLIMIT_AS for the door in bytes (ulimit -v), or -1 for none.
  long memory_limit = -1;
  /// RLIMIT_NOFILE for the door (ulimit -n), or -1 for none.
  long open_files_limit = -1;
  /// How many times faster than the host's the door's clock runs: kRealClock
  /// for tests that measure seconds (hang-up and signal timings, the
  /// shutdown's grace), a slower rate for a test whose door must sit through
  /// long real stretches within its inactivity limit.
  int clock_rate = kFastClockRate;
};

/// The settings the door gets on top of the test's own environment: `env`,
/// and the fast clock's at `clock_rate` (none for kRealClock, and none when
/// libfaketime was not found at build time).
std::vector<std::pair<std::string, std::string>> DoorSettings(
    const std::vector<std::pair<std::string, std::string>>& env, int clock_rate);

class Caller;
struct BoardStart;

/// The door as a child process in a directory; its stderr is collected.
class DoorProcess {
 public:
  DoorProcess(const std::string& dir, const DoorOptions& options);
  /// The door started exactly as a board starts it (board_recipe.cpp).
  explicit DoorProcess(const BoardStart& start);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  /// Waits for the end; false when it did not come within the time.
  bool WaitExit(double seconds);
  /// Waits for the end while the caller reads what comes; false when it did not come.
  bool WaitExitReading(Caller& caller, double seconds);
  /// Looks once whether the door has ended (and collects its stderr).
  bool PollExit();
  void Signal(int signo) const;
  /// Waits until the door catches the signal (its handler is in); false after the timeout.
  bool WaitCatches(int signo, double seconds) const;
  /// The door's peak resident memory so far (VmHWM), in kB; -1 once it has ended.
  long PeakRssKb() const;
  /// What the door wrote on stderr so far.
  const std::string& Stderr();

  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }
  /// The exit status, or 128 + the signal that ended it.
  int status() const { return status_; }
  /// When the door's end was seen (NowSeconds).
  double exit_time() const { return exit_time_; }

 private:
  void DrainStderr();
  pid_t pid_ = -1;
  int stderr_fd_ = -1;
  std::string stderr_;
  bool exited_ = false;
  int status_ = -1;
  double exit_time_ = 0;
};

/// The caller's end of a line: reads what comes and answers.
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd) {}
  ~Caller();
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  /// Reads until `text` has arrived after what earlier waits consumed.
  bool WaitFor(const std::string& text, double seconds = 30);
  /// Reads until the text has arrived anywhere in what came, with the ANSI
  /// colour sequences between its characters left out (the chat colours each).
  bool WaitForPlain(const std::string& text, double seconds = 30);
  /// Reads what has arrived within `timeout_ms`; false on nothing or the end.
  bool ReadSome(int timeout_ms);
  /// Sends bytes (all of them, waiting while the line is full).
  bool Send(const std::string& bytes);
  /// Reads until the door closes the line or the time is up.
  void ReadToEnd(double seconds);
  /// Hangs up: closes this end of the line.
  void HangUp();

  int fd() const { return fd_; }
  const std::string& seen() const { return seen_; }
  bool closed() const { return closed_; }

 private:
  int fd_;
  std::string seen_;
  size_t consumed_ = 0;
  bool closed_ = false;
};

/// The line on how the call ended that the door writes last on stderr (or in
/// a log file), in the stderr form with its minutes shown as #:
/// "lorvo: node 1, JANE CALLER, # minutes left: left"; empty when there is none.
std::string CallEndLine(const std::string& stderr_text);

/// A text with its ANSI colour sequences (ESC [ ... m) left out.
std::string WithoutColours(const std::string& text);

/// A connected pair of stream sockets: [0] for the door's stdio, [1] for the caller.
/// `buffer` (when not 0) makes both sides' kernel buffers that small.
bool StreamPair(int fds[2], int buffer = 0);
/// A pty of 80 x 25, both ends close-on-exec; `name` gets the slave's path.
bool PtyPair(int& master, int& slave, std::string* name = nullptr);
/// A loopback address of its own (a random one of 127.0.0.0/8, so that
/// doors started at once never meet) and a port that was free on it.
struct ListenAddress {
  std::string host;
  int port = 0;
  /// The LORVO_COM1 setting for a door listening there.
  std::string Setting() const { return "listen:" + host + ":" + std::to_string(port); }
};
ListenAddress FreeListenAddress();
/// A port that was free on the given loopback address (127.0.0.1 for a test that must use it).
ListenAddress FreeAddressOn(const std::string& host);
/// Connects to the door's telnet server, retrying while it starts; -1 if it never answers.
int ConnectTo(const ListenAddress& address);

}  // namespace testing_support
