#pragma once
// What Machine::Idle() waits on. In the program the host waiter sleeps in
// poll() on the host parts' descriptors; in tests a waiter moves a manual
// clock on. Either way a wait ends when the clock reaches the tick the
// machine asks for, or sooner when a host part has news.

#include <cstdint>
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
};

}  // namespace pc
