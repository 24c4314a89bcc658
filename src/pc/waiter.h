#pragma once
// What Machine::Idle() waits on. In the program the host waiter sleeps in
// poll() on the host parts' descriptors; in tests a waiter moves a manual
// clock on. Either way a wait ends when the clock reaches the tick the
// machine asks for, or sooner when a host part has news.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/host_part.h"

namespace pc {

class Waiter {
 public:
  virtual ~Waiter() = default;
  /// Waits until the clock reaches tick `until` of the day (its next coming)
  /// or a host part has news. With `look_only` the wait takes no time: the
  /// machine already has news for the waiting loop.
  virtual void Wait(const std::vector<HostPart*>& parts, uint32_t until, bool look_only) = 0;
  /// Runs `call`, which sleeps in the kernel until it has what it waits for
  /// (a lock), so that a signal or the clock reaching tick `until` cuts it
  /// short (a waiter may cut it short sooner); it answers what the call
  /// answers, EINTR when cut short. A waiter that cannot cut such a sleep
  /// short does not make the call and answers EAGAIN at once: the machine
  /// then tries again after a tick.
  virtual int WaitInCall(const std::function<int()>& call, uint32_t until) {
    (void)call;
    (void)until;
    return EAGAIN;
  }
};

}  // namespace pc
