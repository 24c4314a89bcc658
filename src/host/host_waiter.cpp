#include "host/host_waiter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>

#include "host/signal_watch.h"

namespace host {

int HostWaiter::TimeoutMs(double seconds) {
  if (!(seconds > 0)) return 0;
  double ms = std::ceil(seconds * 1000.0) + 1;
  return ms >= INT_MAX ? -1 : static_cast<int>(ms);
}

void HostWaiter::Wait(const std::vector<pc::HostPart*>& parts, uint32_t until, bool look_only) {
  double seconds = clock_.SecondsUntilTick(until);
  fds_.clear();
  // Every part prepares, also for a mere look: output is flushed and the
  // console painted before the loop goes on.
  for (pc::HostPart* part : parts) seconds = std::min(seconds, part->PrepareWait(fds_));
  int rc = poll(fds_.data(), fds_.size(), look_only ? 0 : TimeoutMs(seconds));
  if (rc < 0 && errno != EINTR) fds_.clear();
  if (rc <= 0)
    for (pollfd& p : fds_) p.revents = 0;
  for (pc::HostPart* part : parts) part->FinishWait(fds_);
}

int HostWaiter::WaitInCall(const std::function<int()>& call, uint32_t until) {
  // The timer runs on the host's own time, which a clock made to run faster
  // (faketime) does not follow: a second at most, so the machine looks at
  // its clock (and at the console's keys) at least once a second.
  constexpr double kLongestSleep = 1.0;
  return RunInterruptibly(call, std::min(clock_.SecondsUntilTick(until), kLongestSleep));
}

}  // namespace host
