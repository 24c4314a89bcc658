#pragma once
// The built door started exactly as a board starts it: the descriptors it
// hands over (a pty that is also the controlling terminal, a socket as all
// three, /dev/null, a pipe for stderr), an environment of its own with
// nothing else in it, every other descriptor closed. The door runs on a fast
// clock (libfaketime), as the recipes' tests measure no seconds.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct BoardStart {
  /// The working folder.
  std::string dir;
  /// The arguments after the program's name.
  std::vector<std::string> args;
  /// The whole environment, NAME=value each (the fast clock's settings are added).
  std::vector<std::string> env;
  /// The door's descriptors 0, 1 and 2: a descriptor of the test's, kNull for
  /// /dev/null, or kPipe (stderr only) for a pipe the test reads.
  static constexpr int kNull = -1;
  static constexpr int kPipe = -2;
  int stdin_fd = kNull, stdout_fd = kNull, stderr_fd = kPipe;
  /// Makes stdin the door's controlling terminal, in a session of its own.
  bool controlling_terminal = false;
  /// More descriptors handed over at `inherit[i].second` from the test's `inherit[i].first`.
  std::vector<std::pair<int, int>> inherit;
};

/// The door as a board's child process.
class BoardDoor {
 public:
  explicit BoardDoor(const BoardStart& start);
  ~BoardDoor();
  BoardDoor(const BoardDoor&) = delete;
  BoardDoor& operator=(const BoardDoor&) = delete;

  /// Waits for the end; false when it did not come within the time.
  bool WaitExit(double seconds);
  void Signal(int signo) const;
  /// The exit status, or 128 + the signal that ended it.
  int status() const { return status_; }
  /// What came on the stderr pipe so far.
  const std::string& Stderr();

 private:
  void Drain();
  pid_t pid_ = -1;
  int stderr_fd_ = -1;
  std::string stderr_;
  bool exited_ = false;
  int status_ = -1;
};

/// The environment entries that run the door on a fast clock, from noon.
std::vector<std::string> FastClock();
/// The date a door on the fast clock writes, MM-DD-YYYY (today's without one).
std::string FastClockDate();

}  // namespace testing_support
