// The time bank, the carrier-watching pause, the random pick and the file test.

#include <cmath>

#include "door/door.h"
#include "pc/machine.h"

namespace door {

namespace {
/// The minute of the day as the time bank counts it, in single precision.
float BankMinute(uint32_t tick) { return std::floor(static_cast<float>(pc::TickSeconds(tick)) / 60.0f); }
}  // namespace

int Door::WholeSecondsNow() { return machine_.clock().WholeSeconds(); }

uint32_t Door::TickOfSecond(int second) { return pc::FirstTickOfSecond((second % 86400 + 86400) % 86400); }

uint32_t Door::NextMinuteTick() {
  uint32_t now = machine_.clock().TickOfDay();
  uint32_t tick = TickOfSecond((pc::TickWholeSeconds(now) / 60 + 1) * 60);
  // The bank's single-precision minute may turn one tick before the clock's
  // HH:MM does (when the tick falls just short of the whole minute).
  uint32_t before = (tick + pc::kTicksPerDay - 1) % pc::kTicksPerDay;
  if (BankMinute(before) != BankMinute(now)) tick = before;
  return tick;
}

float Door::MinutesLeft() {
  float now = BankMinute(machine_.clock().TickOfDay());
  if (now <= ctx_.LogoffMinute) return ctx_.LogoffMinute - now;
  return 1440 - now + ctx_.LogoffMinute;
}

void Door::AddMinutes(float m) {
  ctx_.MinutesCredited += m;
  ctx_.LogoffMinute += m;
  if (ctx_.LogoffMinute >= 1440) ctx_.LogoffMinute -= 1440;
}

void Door::TimedPause(float s) {
  int start = WholeSecondsNow();
  for (;;) {
    if (CarrierPresent() == 0) CarrierLost();
    int elapsed = WholeSecondsNow() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= s) return;
    // Only the carrier can end the pause early, and its loss wakes the wait.
    machine_.WakeAt(TickOfSecond(start + static_cast<int>(std::ceil(s))));
    machine_.Idle();
  }
}

float Door::RandomBetween(float lo, float hi) {
  machine_.random().Seed(machine_.clock().SecondsSinceMidnight());
  double r = machine_.random().Next();
  return static_cast<float>(std::floor(r * (hi - lo)) + lo);
}

float Door::FileExists(const std::string& name) {
  int code = FindFirst(name, 63);
  return (code == 2 || code == 18) ? 0 : -1;
}

}  // namespace door
