#pragma once
// The built door started exactly as a board starts it: the descriptors it
// hands over (a pty that is also the controlling terminal, a socket as all
// three, /dev/null, a pipe for stderr), an environment of its own with
// nothing else in it, every other descriptor closed. The door runs on a fast
// clock (libfaketime), as the recipes' tests measure no seconds.

#include <string>
#include <utility>
#include <vector>

#include "door_process.h"

namespace testing_support {

/// How a board starts the door; DoorProcess(const BoardStart&) runs it.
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

/// The environment entries that run the door on a fast clock, from noon.
std::vector<std::string> FastClock();
/// The date a door on the fast clock writes, MM-DD-YYYY (today's without one).
std::string FastClockDate();

}  // namespace testing_support
