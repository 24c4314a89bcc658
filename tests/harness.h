#pragma once
// Test harness: a whole machine and door on a manual clock in a temporary
// directory, with a scripted local keyboard. Tests check the screen cells,
// what the caller received and the files left behind. Each wait of the door
// moves the clock one tick on, or with JumpToEvents() straight to the door's
// next event.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/door.h"
#include "game/trivia.h"
#include "pc/clock.h"
#include "line_peer.h"
#include "pc/machine.h"
#include "serial/driver.h"
#include "test_waiter.h"

namespace testing_support {

/// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Reads and writes files in a directory, byte for byte.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExistsOnHost(const std::string& path);
/// True while some process holds a lock on the file (an open file
/// description lock conflicts even with this process's own record locks).
bool FileLocked(const std::string& path);
/// The events of a trace file (host/trace.h), each line without its date,
/// time and process: `COM1 out "Hi"`.
std::vector<std::string> TraceEvents(const std::string& path);
/// Lines joined with CR LF, each line ended.
std::string CrLf(const std::vector<std::string>& lines);
/// A bulletin record's 43 bytes and a player file's 128-byte records, laid
/// out by the tests' own hand (the formats as the door must keep them).
std::string BulletinBytes(const std::string& name, double score, const std::string& date);
std::string PlayerFileBytes(const std::vector<std::string>& texts);

/// What a 30-line DOOR.SYS says of a call; the rest is as a board writes it.
struct DoorSysCall {
  std::string port = "COM1:";  ///< "COM0:" for local use
  std::string speed = "38400";
  int node = 1;
  std::string caller = "JANE CALLER";
  std::string seconds = "9999";  ///< line 18, the seconds left
  int minutes = 60;
  std::string graphics = "GR";
};
std::vector<std::string> DoorSysLines(const DoorSysCall& call);

/// Fills the door context for a local call as start-up would, without a drop
/// file: colour table, caller, minutes, titles.
void PrepareLocalCall(door::Door& d, const std::string& caller = "JOHN SMITH", float minutes = 60);
/// As PrepareLocalCall, for a caller on COM`port` at `speed`, and opens the
/// port as the drop-file reader does.
void PrepareRemoteCall(door::Door& d, int port = 1, int32_t speed = 2400, float graphics = 1);

/// The path of a file in the source tree.
std::string SourcePath(const std::string& relative);

class TestBbs {
 public:
  /// A machine whose clock starts at the given time of day.
  explicit TestBbs(double start_seconds = 12 * 3600.0);
  /// The same on a file system of the test's own, with DOS starting in
  /// `directory` there (Path, Write and Read still reach `dir` on the host).
  TestBbs(pc::FileSystem& files, const std::string& directory, double start_seconds = 12 * 3600.0);
  ~TestBbs();

  pc::ManualClock clock;
  TestWaiter waiter;
  TempDir dir;
  pc::Machine machine;
  serial::Driver driver;

  /// A file in the BBS directory.
  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) { WriteFile(Path(name), bytes); }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }

  /// Writes DOORCONF.CFG naming a drop file, a BBS name and the sysop.
  void WriteConfig(const std::string& drop_file = "DOOR.SYS", const std::string& bbs = "TEST BBS",
                   const std::string& sysop_first = "SAM", const std::string& sysop_last = "SYSOP");
  /// Writes a 30-line DOOR.SYS for a local caller.
  void WriteLocalDoorSys(const std::string& caller = "JOHN SMITH", int minutes = 60);
  /// Writes a 30-line DOOR.SYS for a caller on COM`port` at `speed`; "GR" or
  /// "NG" for the terminal. Line 18 (seconds left) holds 9999, so a
  /// write-back shows.
  void WriteRemoteDoorSys(const std::string& caller = "JOHN SMITH", int port = 1, int speed = 2400,
                          const std::string& graphics = "GR", int minutes = 60);
  /// Copies the shipped question file into the BBS directory.
  void UseShippedQuestions();

  /// Wires COM1 or COM2 to an in-process caller who is on the line from the
  /// start; the BIOS data area gets the port's address.
  host::LinePeer& AttachCaller(int port = 1, host::LineOptions options = {});
  /// The caller attached to a port.
  host::LinePeer& caller(int port = 1) { return *callers_[port == 2 ? 1 : 0]; }

  /// When the screen first shows `text` (after the steps before this one have
  /// fired), the keys are typed at the local keyboard, one key per character.
  void When(const std::string& text, const std::string& keys);
  /// As When, for keys given one by one (extended keys as ExtendedKey()).
  void WhenKeys(const std::string& text, std::vector<std::string> keys);
  /// Types keys now (they wait in the keyboard buffer as a real one's would).
  void Type(const std::string& keys);
  void Press(const std::string& key);
  /// True when no scripted key is waiting to be typed.
  bool keyboard_idle() { return typing_.empty() && machine.keyboard().empty(); }
  /// Runs an action on every Idle() while the condition is not yet met; then once.
  /// An action may act at any tick: while one is set, every wait is one tick.
  void OnIdle(std::function<void()> action) { idle_actions_.push_back(std::move(action)); }
  /// Runs on every Idle() only to look (it must not act on the door), so the
  /// clock may still jump.
  void Watch(std::function<void()> observer) { observers_.push_back(std::move(observer)); }
  /// Each wait moves the clock straight to the door's next event (the minute's
  /// turn, a deadline) instead of one tick on; keys typed end it after a tick.
  void JumpToEvents() { waiter.JumpToEvents(); }

  /// Builds the door with a command tail and runs the whole game; returns the exit status.
  int RunGame(const std::string& command_tail = "DOORCONF.CFG");
  /// Builds the door and runs `body` on it; returns the exit status (0 if body returns).
  int RunDoor(const std::function<void(door::Door&)>& body, const std::string& command_tail = "DOORCONF.CFG");

  door::Door& door() { return *door_; }
  game::Trivia& trivia() { return *trivia_; }
  pc::Screen& screen() { return machine.screen(); }
  /// The steps that never fired, for failure messages.
  std::string PendingSteps() const;
  /// Every row that ever scrolled through the screen, in order (a transcript).
  const std::vector<std::string>& transcript() const { return transcript_; }
  /// True when some line of the transcript or the current screen holds the
  /// text, or two rows do where it wrapped at the right edge.
  bool Saw(const std::string& text) const;

 private:
  struct Step {
    std::string text;
    std::vector<std::string> keys;
    bool fired = false;
  };
  /// True when it typed or ran an action: the door has news.
  bool OnMachineIdle();
  void Record();

  std::vector<Step> steps_;
  std::array<std::unique_ptr<host::LinePeer>, 2> callers_;
  std::deque<std::string> typing_;
  std::vector<std::function<void()>> idle_actions_;
  std::vector<std::function<void()>> observers_;
  std::unique_ptr<door::Door> door_;
  std::unique_ptr<game::Trivia> trivia_;
  std::vector<std::string> transcript_;
  uint64_t last_screen_version_ = ~0ull;
};

}  // namespace testing_support
