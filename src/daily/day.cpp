/*
 * Turns written dates, real time and the board's clock into calendar days, and days back into
 * text. The parsers share one path: length and dashes first, then Digits for each number, then
 * ValidDay, so a day they return is one that exists. Today picks its source by whether a zone is
 * given, and the zone functions look names up in the date library's time zone database.
 */
#include "daily/day.h"

#include <date/tz.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "pc/clock.h"

namespace daily {

namespace {

// ok() knows the length of each month and the leap years; the bounds on the year keep it to four
// digits.
bool ValidDay(int year, unsigned month, unsigned day) {
  return year >= 1 && year <= 9999 && date::year_month_day{date::year{year}, date::month{month}, date::day{day}}.ok();
}

/// Digits only, exactly `count` of them, from `at`.
bool Digits(std::string_view text, size_t at, size_t count, unsigned& value) {
  // Checked before any character is read. After a failure `value` may hold part of a number and
  // must not be used.
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

}  // namespace

// January goes back to December of the year before: 2027-01 gives 2026-12.
Month MonthBefore(const Month& month) {
  return month.month == 1 ? Month{month.year - 1, 12} : Month{month.year, month.month - 1};
}

Day DayAfter(const Day& day) {
  // Counted as a plain number of days, so the ends of months and years carry over: 2026-12-31
  // gives 2027-01-01.
  date::year_month_day next{date::sys_days{date::year{day.year} / date::month{day.month} / date::day{day.day}} +
                            date::days{1}};
  return {static_cast<int>(next.year()), static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day())};
}

std::string DayText(const Day& day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", day.year, day.month, day.day);
  return text;
}

std::string MonthText(const Month& month) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u", month.year, month.month);
  return text;
}

std::optional<Day> ParseDay(std::string_view text) {
  unsigned year = 0, month = 0, day = 0;
  // The length comes first, so that text[4] and text[7] exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) ||
      !Digits(text, 8, 2, day) || !ValidDay(static_cast<int>(year), month, day))
    return std::nullopt;
  return Day{static_cast<int>(year), month, day};
}

std::optional<Month> ParseMonth(std::string_view text) {
  unsigned year = 0, month = 0;
  // Every month has a day 1, so this tests only the year and the month.
  if (text.size() != 7 || text[4] != '-' || !Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) ||
      !ValidDay(static_cast<int>(year), month, 1))
    return std::nullopt;
  return Month{static_cast<int>(year), month};
}

std::optional<Day> DayOfDosDate(std::string_view text) {
  unsigned year = 0, month = 0, day = 0;
  if (text.size() != 10 || text[2] != '-' || text[5] != '-' || !Digits(text, 0, 2, month) || !Digits(text, 3, 2, day) ||
      !Digits(text, 6, 4, year) || !ValidDay(static_cast<int>(year), month, day))
    return std::nullopt;
  return Day{static_cast<int>(year), month, day};
}

bool ZoneKnown(const std::string& zone) {
  try {
    // The library throws for a name it does not know.
    return date::locate_zone(zone) != nullptr;
  } catch (const std::runtime_error&) {
    return false;
  }
}

Day DayInZone(int64_t unix_seconds, const std::string& zone) {
  const date::sys_seconds at{std::chrono::seconds{unix_seconds}};
  // The offset is the one in force at that moment, summer time included. An unknown zone throws
  // here.
  const auto local = date::locate_zone(zone)->to_local(at);
  // floor goes to the earlier midnight before 1970 too, where a cast would round towards zero.
  const date::year_month_day ymd{date::floor<date::days>(local)};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

Day Today(pc::Clock& clock, const std::string& zone) {
  if (!zone.empty()) return DayInZone(clock.RealSeconds(), zone);
  // A clock date that cannot be read gives 1970-01-01, not an error.
  return DayOfDosDate(clock.Date()).value_or(Day{});
}

}  // namespace daily
