/*
 * Moves a manual clock by one tick per wait or, when jumping, by the shortest wait that the
 * caller's tick and the parts' deadlines allow.
 */
#include "test_waiter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace testing_support {

uint32_t TestWaiter::PartTicks(pc::HostPart& part, std::vector<pollfd>& fds) {
  double seconds = part.PrepareWait(fds);
  if (seconds == pc::HostPart::kNoDeadline) return std::numeric_limits<uint32_t>::max();
  // Rounds up so a part isn't looked at before its deadline: 2.1 ticks' worth of seconds gives 3.
  return seconds <= 0 ? 0 : static_cast<uint32_t>(std::ceil(seconds * pc::kTicksPerSecond));
}

void TestWaiter::Wait(const std::vector<pc::HostPart*>& parts, uint32_t until, bool look_only) {
  ++waits_;
  bool acted = on_wait && on_wait();
  uint32_t ticks = 1;
  if (jump_ && !look_only && !acted) {
    ticks = pc::TicksBetween(clock_.TickOfDay(), until);
    std::vector<pollfd> fds;
    for (pc::HostPart* part : parts) ticks = std::min(ticks, PartTicks(*part, fds));
    // Nothing on the host has news: the wait ran out.
    for (pollfd& p : fds) p.revents = 0;
    for (pc::HostPart* part : parts) part->FinishWait(fds);
    // A part already due gives 0, which would leave the clock standing still.
    ticks = std::max<uint32_t>(ticks, 1);
  }
  clock_.Advance(ticks);
}

}  // namespace testing_support
