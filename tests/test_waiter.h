#pragma once
// The waiter of in-process tests: instead of sleeping it moves a manual clock
// on. By default one tick per wait, as the PC's timer would between two looks
// of a polling loop; with jumps, straight to the waiting loop's next event,
// as the host waiter sleeps.

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/clock.h"
#include "pc/waiter.h"

namespace testing_support {

class TestWaiter : public pc::Waiter {
 public:
  explicit TestWaiter(pc::ManualClock& clock) : clock_(clock) {}

  /// Runs at every wait before time moves on; tests script their callers
  /// here. True when it acted on the door (typed a key, say): the wait then
  /// ends after one tick, as the host's poll() wakes on input.
  std::function<bool()> on_wait;

  /// From now on each wait moves the clock to the tick the machine asks for,
  /// or sooner to a host part's deadline, instead of one tick.
  void JumpToEvents(bool jump = true) { jump_ = jump; }
  /// Waits so far.
  uint64_t waits() const { return waits_; }

  void Wait(const std::vector<pc::HostPart*>& parts, uint32_t until, bool look_only) override;

 private:
  /// The ticks a part may wait before it needs a look.
  static uint32_t PartTicks(pc::HostPart& part, std::vector<pollfd>& fds);

  pc::ManualClock& clock_;
  bool jump_ = false;
  uint64_t waits_ = 0;
};

}  // namespace testing_support
