// The time bank, the carrier-watching pause, the random pick and the file test.

#include <cmath>

#include "door/door.h"
#include "pc/machine.h"

namespace door {

int Door::WholeSecondsNow() { return machine_.clock().WholeSeconds(); }

float Door::MinutesLeft() {
  float now = std::floor(static_cast<float>(machine_.clock().SecondsSinceMidnight()) / 60.0f);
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
