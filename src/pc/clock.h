#pragma once
// The PC clock: the time of day as seconds since midnight, advanced by the
// 18.2 Hz timer tick, and the date as DOS gives it.

#include <cstdint>
#include <ctime>
#include <string>

namespace pc {

/// Timer ticks per second: the 8253's 1193182 Hz input divided by 65536.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
/// Ticks in a day; the BIOS count wraps here at midnight.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

/// Seconds since midnight at the start of tick number `tick`.
inline double TickSeconds(uint32_t tick) { return tick / kTicksPerSecond; }
/// The whole seconds the clock shows during a tick.
inline int TickWholeSeconds(uint32_t tick) { return static_cast<int>(TickSeconds(tick)); }
/// Ticks from `from` on to the next coming of `to`: 0 to kTicksPerDay - 1.
inline uint32_t TicksBetween(uint32_t from, uint32_t to) { return (to + kTicksPerDay - from) % kTicksPerDay; }
/// The first tick of the day that shows whole second `second`, taken round
/// the day (86400 is the next midnight, -1 the second before it).
uint32_t FirstTickOfSecond(int second);

class Clock {
 public:
  virtual ~Clock() = default;
  /// Ticks since midnight, 0 to kTicksPerDay - 1.
  virtual uint32_t TickOfDay() = 0;
  /// The date as MM-DD-YYYY.
  virtual std::string Date() = 0;
  /// Host seconds until the given tick of the day begins (may be negative).
  virtual double SecondsUntilTick(uint32_t tick) = 0;
  /// The real time, in whole seconds since 1970-01-01 00:00 UTC: what a day
  /// in another zone than the board's is told from.
  virtual int64_t RealSeconds() = 0;

  /// Seconds since midnight, quantised to the tick.
  double SecondsSinceMidnight() { return TickSeconds(TickOfDay()); }
  /// Whole seconds since midnight.
  int WholeSeconds();
  /// "HH:MM:SS" of the time of day.
  std::string TimeText();
};

/// Reads the host's local time (so faketime works on the built program).
class HostClock : public Clock {
 public:
  uint32_t TickOfDay() override;
  std::string Date() override;
  double SecondsUntilTick(uint32_t tick) override;
  int64_t RealSeconds() override;

 private:
  /// Host seconds since local midnight, with fraction.
  double HostSecondsOfDay();

  // The local time of the last whole host second asked about: the door asks
  // many times a second, and the time zone's rules are slow to apply.
  time_t cached_second_ = -1;
  double cached_seconds_of_day_ = 0;
};

/// A clock that tests set and advance by hand. Its real time is its date and
/// time of day taken as UTC, and goes on into the next day across midnight
/// (the date text stays as set).
class ManualClock : public Clock {
 public:
  explicit ManualClock(double seconds_since_midnight = 12 * 3600.0, std::string date = "11-30-2026");

  uint32_t TickOfDay() override { return tick_; }
  std::string Date() override { return date_; }
  double SecondsUntilTick(uint32_t tick) override;
  int64_t RealSeconds() override;

  /// Sets the time to the tick that holds the given moment.
  void Set(double seconds_since_midnight);
  /// Sets the date (MM-DD-YYYY); the real time starts from its midnight.
  void SetDate(std::string date);
  /// Moves on by a number of ticks, across midnight if need be.
  void Advance(uint32_t ticks = 1);

 private:
  uint32_t tick_ = 0;
  std::string date_;
  /// Midnights passed since the date was set.
  int64_t days_on_ = 0;
};

/// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int year, unsigned month, unsigned day);

/// The tick that holds a moment given in seconds since midnight.
uint32_t TickAt(double seconds_since_midnight);

}  // namespace pc
