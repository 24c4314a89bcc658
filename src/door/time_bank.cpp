// The time bank, the carrier-watching pause, the random pick and the file test.

#include <cmath>

#include "door/door.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace door {

namespace {
/// The minute of the day as the time bank counts it, in single precision.
float BankMinute(uint32_t tick) { return std::floor(static_cast<float>(pc::TickSeconds(tick)) / 60.0f); }

constexpr float kMinutesPerDay = 1440;

/// A minute count of a day or more brought within the day, as the logoff
/// minute is kept.
float WithinTheDay(float minute) { return minute >= kMinutesPerDay ? std::fmod(minute, kMinutesPerDay) : minute; }
}  // namespace

int Door::WholeSecondsNow() { return machine_.clock().WholeSeconds(); }

int Door::SecondsSince(int start) {
  int seconds = WholeSecondsNow() - start;
  return seconds < 0 ? seconds + 86400 : seconds;
}

uint32_t Door::NextMinuteTick() {
  uint32_t now = machine_.clock().TickOfDay();
  uint32_t tick = pc::FirstTickOfSecond((pc::TickWholeSeconds(now) / 60 + 1) * 60);
  // The bank's single-precision minute may turn one tick before the clock's
  // HH:MM does (when the tick falls just short of the whole minute).
  uint32_t before = (tick + pc::kTicksPerDay - 1) % pc::kTicksPerDay;
  if (BankMinute(before) != BankMinute(now)) tick = before;
  return tick;
}

float Door::MinuteOfDay() { return BankMinute(machine_.clock().TickOfDay()); }

float Door::MinutesSinceStart(float minute_now) {
  // The minute of the day falls back at midnight; a fall of half a day or
  // less is the host clock set back, not a day gone by.
  if (minute_now < call_minutes_.last_seen - kMinutesPerDay / 2) ++call_minutes_.midnights;
  call_minutes_.last_seen = minute_now;
  return minute_now + kMinutesPerDay * static_cast<float>(call_minutes_.midnights) - call_minutes_.start;
}

void Door::StartTimeBank() {
  float now = MinuteOfDay();
  call_minutes_ = {now, now, 0};
  ctx_.LogoffMinute = WithinTheDay(now + ctx_.MinutesAllowed);
  ctx_.TimeLeft = MinutesLeft();
  ctx_.DoorStartTime = TimeOfDay(false);
}

float Door::MinutesLeft() {
  float now = MinuteOfDay();
  // A logoff minute tells at most a day less a minute: a bank of a day or
  // more is counted from the start of the call instead.
  float bank = ctx_.MinutesAllowed + ctx_.MinutesCredited - MinutesSinceStart(now);
  if (bank >= kMinutesPerDay) return bank;
  if (now <= ctx_.LogoffMinute) return ctx_.LogoffMinute - now;
  return kMinutesPerDay - now + ctx_.LogoffMinute;
}

void Door::AddMinutes(float m) {
  ctx_.MinutesCredited += m;
  ctx_.LogoffMinute = WithinTheDay(ctx_.LogoffMinute + m);
}

void Door::TimedPause(float s) {
  int start = WholeSecondsNow();
  for (;;) {
    if (CarrierPresent() == 0) CarrierLost();
    if (static_cast<float>(SecondsSince(start)) >= s) return;
    // Only the carrier can end the pause early, and its loss wakes the wait.
    machine_.WakeAt(pc::FirstTickOfSecond(start + static_cast<int>(std::ceil(s))));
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
