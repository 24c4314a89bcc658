/*
 * Tells the time of day in PC timer ticks, from the host's clock or from one set by hand. Ticks
 * count from midnight and wrap at kTicksPerDay, and the time shown as text is worked out from the
 * tick, so that the two agree. RealSeconds counts from 1970 instead: HostClock reads it from the
 * system, ManualClock builds it from its date, the days it has passed and its time of day.
 */
#include "pc/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace pc {

uint32_t TickAt(double seconds_since_midnight) {
  // The small addend keeps a product that rounding left just under a whole tick from losing that
  // tick.
  double ticks = std::floor(seconds_since_midnight * kTicksPerSecond + 1e-9);
  if (ticks < 0) ticks = 0;
  auto tick = static_cast<uint32_t>(ticks);
  return tick % kTicksPerDay;
}

uint32_t FirstTickOfSecond(int second) {
  // Folds the second into the day: -1 becomes 86399 and 86400 becomes 0.
  second = (second % 86400 + 86400) % 86400;
  auto tick = static_cast<uint32_t>(std::ceil(second * kTicksPerSecond));
  // The division in TickSeconds decides what the clock shows: settle on its answer.
  while (tick > 0 && TickSeconds(tick - 1) >= second) --tick;
  while (TickSeconds(tick) < second) ++tick;
  return tick % kTicksPerDay;
}

int Clock::WholeSeconds() { return TickWholeSeconds(TickOfDay()); }

std::string Clock::TimeText() {
  int s = WholeSeconds();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600 % 24, s / 60 % 60, s % 60);
  return buf;
}

double HostClock::HostSecondsOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The local time is worked out once for each new second; further calls within it only add the
  // fraction.
  if (now.tv_sec != cached_second_) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    cached_second_ = now.tv_sec;
    cached_seconds_of_day_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  }
  return cached_seconds_of_day_ + static_cast<double>(now.tv_nsec) / 1e9;
}

uint32_t HostClock::TickOfDay() { return TickAt(HostSecondsOfDay()); }

std::string HostClock::Date() {
  time_t secs = time(nullptr);
  tm local{};
  localtime_r(&secs, &local);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return buf;
}

double HostClock::SecondsUntilTick(uint32_t tick) {
  double now = HostSecondsOfDay();
  double at = TickSeconds(tick);
  // A tick up to a second past counts as due and gives a negative wait: at 100.5 a tick at 100
  // gives -0.5, while one at 98 waits 86397.5 seconds.
  if (at + 1.0 < now) at += 86400.0;  // the tick lies in the next day
  return at - now;
}

int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  // Counted from 1 March, so that the leap day ends a year (H. Hinnant's days_from_civil).
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  // January and February count as months 10 and 11 of the year before, so 1 January is day 306.
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

int64_t HostClock::RealSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec);
}

ManualClock::ManualClock(double seconds_since_midnight, std::string date) {
  SetDate(std::move(date));
  Set(seconds_since_midnight);
}

void ManualClock::SetDate(std::string date) {
  date_ = std::move(date);
  days_on_ = 0;
}

int64_t ManualClock::RealSeconds() {
  unsigned month = 0, day = 0;
  int year = 0;
  // A date that cannot be read counts as 1 January 1970.
  if (std::sscanf(date_.c_str(), "%2u-%2u-%4d", &month, &day, &year) != 3) month = day = 1, year = 1970;
  return (DaysFromCivil(year, month, day) + days_on_) * 86400 + WholeSeconds();
}

// A test that sets 23:59:58 means the clock shows 23:59:58: take the first
// tick at or after the moment, not the one that began just before it.
static uint32_t FirstTickFrom(double seconds) {
  double ticks = std::ceil(seconds * kTicksPerSecond - 1e-6);
  if (ticks < 0) ticks = 0;
  return static_cast<uint32_t>(ticks) % kTicksPerDay;
}

void ManualClock::Set(double seconds_since_midnight) { tick_ = FirstTickFrom(seconds_since_midnight); }

void ManualClock::Advance(uint32_t ticks) {
  // Summed in 64 bits, so that a large step cannot wrap before its whole days are counted.
  uint64_t to = uint64_t{tick_} + ticks;
  days_on_ += static_cast<int64_t>(to / kTicksPerDay);
  tick_ = static_cast<uint32_t>(to % kTicksPerDay);
}

double ManualClock::SecondsUntilTick(uint32_t tick) {
  return TickSeconds(tick) - TickSeconds(tick_);
}

}  // namespace pc
