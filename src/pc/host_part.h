#pragma once
// A piece of the host that the machine's Idle() waits on and pumps: the local
// console, a line endpoint, the signal watch.

#include <poll.h>

#include <limits>
#include <vector>

namespace pc {

class HostPart {
 public:
  static constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

  virtual ~HostPart() = default;
  /// Moves data between the host and the virtual devices without blocking.
  virtual void Pump() {}
  /// Before the machine blocks: flush output, paint, and add the descriptors to
  /// wait on. Returns the seconds within which the part needs a look even
  /// without input (kNoDeadline when it can wait for input alone).
  virtual double PrepareWait(std::vector<pollfd>& /*fds*/) { return kNoDeadline; }
  /// After the wait, with what poll() reported (the part finds its own entries).
  virtual void FinishWait(const std::vector<pollfd>& /*fds*/) {}
  /// At the program's end: flush what is pending and give the host back.
  virtual void Shutdown() {}
};

}  // namespace pc
