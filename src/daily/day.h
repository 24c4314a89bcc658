#pragma once
// The challenge's day: a date of the calendar, told from the real time in the
// sysop's zone (or from the board's own date), fixed when a game starts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {
class Clock;
}

namespace daily {

/// A day of the proleptic Gregorian calendar.
struct Day {
  int year = 1970;
  unsigned month = 1;  ///< 1 to 12
  unsigned day = 1;    ///< 1 to 31
  friend bool operator==(const Day&, const Day&) = default;
};

/// A month of the calendar, the span one results file covers.
struct Month {
  int year = 1970;
  unsigned month = 1;
  friend bool operator==(const Month&, const Month&) = default;
};

inline Month MonthOf(const Day& day) { return {day.year, day.month}; }
/// The month before.
Month MonthBefore(const Month& month);
/// The day after (for tests and the tool's listings).
Day DayAfter(const Day& day);

/// YYYY-MM-DD.
std::string DayText(const Day& day);
/// YYYY-MM.
std::string MonthText(const Month& month);
/// A day written YYYY-MM-DD, when it is one.
std::optional<Day> ParseDay(std::string_view text);
/// A month written YYYY-MM, when it is one.
std::optional<Month> ParseMonth(std::string_view text);
/// The day of a DOS date, MM-DD-YYYY, when it is one.
std::optional<Day> DayOfDosDate(std::string_view text);

/// True when the time zone database knows the zone (such as Europe/Berlin).
bool ZoneKnown(const std::string& zone);
/// The day the real time `unix_seconds` falls on in the zone, which must be known.
Day DayInZone(int64_t unix_seconds, const std::string& zone);
/// Today: in the zone when one is given, else the board's own date as the
/// clock shows it (its local time).
Day Today(pc::Clock& clock, const std::string& zone);

}  // namespace daily
