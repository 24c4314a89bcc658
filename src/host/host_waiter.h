#pragma once
// The program's waiter: sleeps in poll() on the host parts' descriptors until
// the tick the machine asks for or a part's own deadline, whichever is first.
// Input, hang-ups and signals (the signal watch's pipe) wake it by themselves.

#include <poll.h>

#include <vector>

#include "pc/clock.h"
#include "pc/waiter.h"

namespace host {

class HostWaiter : public pc::Waiter {
 public:
  explicit HostWaiter(pc::Clock& clock) : clock_(clock) {}
  void Wait(const std::vector<pc::HostPart*>& parts, uint32_t until, bool look_only) override;
  /// Through the signal watch's RunInterruptibly: a signal the watch takes,
  /// the clock reaching `until`, or a second passing cuts the call short.
  int WaitInCall(const std::function<int()>& call, uint32_t until) override;

  /// The poll() timeout for a wait of `seconds`: rounded up, and a millisecond
  /// more, so that the wake comes after the moment and not just before it.
  static int TimeoutMs(double seconds);

 private:
  pc::Clock& clock_;
  std::vector<pollfd> fds_;
};

}  // namespace host
