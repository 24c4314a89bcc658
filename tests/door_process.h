#pragma once
// Helpers for tests of the built program with callers on its lines: the door
// as a child process (its environment, its descriptors, limits), a caller's
// end of a line, a board directory with a caller on COM1, and what the door
// leaves in the board's files.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace testing_support {

class Caller;

/// Seconds on the monotonic clock.
double NowSeconds();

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
};

/// The door as a child process in a directory; its stderr is collected.
class DoorProcess {
 public:
  DoorProcess(const std::string& dir, const DoorOptions& options);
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

/// A connected pair of stream sockets: [0] for the door's stdio, [1] for the caller.
/// `buffer` (when not 0) makes both sides' kernel buffers that small.
bool StreamPair(int fds[2], int buffer = 0);
/// A loopback address of its own (a random one of 127.0.0.0/8, so that
/// doors started at once never meet) and a port that was free on it.
struct ListenAddress {
  std::string host;
  int port = 0;
  /// The LORVO_COM1 setting for a door listening there.
  std::string Setting() const { return "listen:" + host + ":" + std::to_string(port); }
};
ListenAddress FreeListenAddress();
/// Connects to the door's telnet server, retrying while it starts; -1 if it never answers.
int ConnectTo(const ListenAddress& address);

/// A text with its ANSI colour sequences (ESC [ ... m) left out.
std::string WithoutColours(const std::string& text);
/// Lines of a DOS text file (CR LF ends).
std::vector<std::string> TextLines(const std::string& text);

/// Questions 1 to 199 whose right choice is always 1, and record 200.
std::string EasyQuestions();

/// A bulletin record's 43 bytes.
std::string BulletinBytes(const std::string& name, double score, const std::string& date);
/// A player file's records, 128 bytes each.
std::string PlayerFileBytes(const std::vector<std::string>& texts);
/// Today's date as the door writes it, MM-DD-YYYY.
std::string Today();
/// The bytes with today's and yesterday's date each made "<today>", so that a
/// visit that ran across midnight compares equal to what was expected of it.
std::string MaskRecentDates(std::string bytes);

/// The files of JANE CALLER, the board's caller.
inline constexpr char kPlayerFile[] = "JANER.DAT";
inline constexpr char kBulletin[] = "Lorvo.Win";
/// The date of the seeded files' last update.
inline constexpr char kLongAgo[] = "01-01-2000";

/// A board directory with a caller on COM1 at 38400: DOORCONF.CFG, the drop
/// file (DOOR.SYS, or PCBOARD.SYS of PCBoard 14), questions whose answer is
/// always 1.
class Board {
 public:
  enum class Drop { kDoorSys, kPcboard14 };
  explicit Board(const std::string& caller = "JANE CALLER", Drop drop = Drop::kDoorSys);

  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  const std::string& path() const { return dir.path(); }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(Path(name), bytes); }
  /// Line `number` (from 1) of DOOR.SYS.
  std::string DropFileLine(int number) const;
  /// Every file but the drop file, with its bytes.
  std::map<std::string, std::string> GameFiles() const;

  /// The drop file as written before the visit.
  std::string drop_before;
  std::string drop_name;
  TempDir dir;
};

/// The line a caller is on: a socket pair as stdio, a telnet connection
/// through listen:, or a pty as stdio.
enum class LineKind { kSocket, kTelnet, kPty };

/// The door started in the board with a caller on COM1 on a line of the
/// given kind; `buffer` (socket pairs) makes the kernel's buffers that small.
struct Call {
  Call(const Board& board, LineKind kind, int buffer = 0, DoorOptions options = {});
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<Caller> caller;
};

/// A whole visit of the board's caller: he answers one question right (10
/// points) and quits, then leaves; `new_player` waits for the new player's
/// greeting first.
void PlayToTheEnd(Caller& c, bool new_player);

/// The game files a test starts from.
struct Seed {
  std::string player;
  std::string bulletin;
};

/// JANE CALLER's player file with 120 points, and a bulletin of OTHER ONE
/// (50), JANE CALLER (120) and `extra` more players (a long listing).
Seed SeedReturningPlayer(const Board& board, int extra = 0);

}  // namespace testing_support

namespace testing_support {

/// A terminal for the door's local console (LORVO_LOCAL=device()): a pty of
/// 80x25 whose other side the test holds. Everything the console writes is
/// read at once by a thread of its own, so that painting never waits.
class PtyConsole {
 public:
  PtyConsole();
  ~PtyConsole();
  PtyConsole(const PtyConsole&) = delete;
  PtyConsole& operator=(const PtyConsole&) = delete;

  /// The pty's path, for LORVO_LOCAL.
  const std::string& device() const { return device_; }
  /// The settings that make the console paint UTF-8 glyphs on an xterm.
  static std::vector<std::pair<std::string, std::string>> Environment();
  /// Types keys at the console.
  void Type(const std::string& keys) const;
  /// Every byte the console wrote so far.
  std::string Output() const;
  /// Waits until the console's output, from byte `from` on, holds the text.
  bool WaitFor(const std::string& text, double seconds = 20, size_t from = 0) const;

 private:
  struct Reader;
  int master_ = -1;
  int slave_ = -1;
  std::string device_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace testing_support
