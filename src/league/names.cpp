/*
 * Checks the names that a league puts into paths and files, and turns days from calendar form into
 * a count and back. The name checks compare bytes with ASCII ranges, so the locale has no say in
 * them. Text becomes a calendar day first and a number second; DayText goes the other way through
 * DayOf.
 */
#include "league/names.h"

#include <chrono>

#include "pc/clock.h"

namespace league {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

bool IsLeagueName(std::string_view name) {
  if (name.empty() || name.size() > kMostLeagueName) return false;
  if (!IsDigit(name[0]) && !IsCapital(name[0]) && !IsSmall(name[0])) return false;
  for (char c : name)
    if (!IsDigit(c) && !IsCapital(c) && !IsSmall(c) && c != '-' && c != '_') return false;
  return true;
}

bool IsBoardTag(std::string_view tag) {
  if (tag.size() < 2 || tag.size() > kMostBoardTag) return false;
  for (char c : tag)
    if (!IsDigit(c) && !IsCapital(c)) return false;
  return true;
}

bool IsShownName(std::string_view name, size_t most) {
  // One byte other than a space is enough, so control codes pass here.
  return !name.empty() && name.size() <= most && name.find_first_not_of(' ') != std::string_view::npos;
}

DayNumber NumberOf(const daily::Day& day) {
  return static_cast<DayNumber>(pc::DaysFromCivil(day.year, day.month, day.day));
}

daily::Day DayOf(DayNumber day) {
  std::chrono::year_month_day civil{std::chrono::sys_days{std::chrono::days{day}}};
  return {static_cast<int>(civil.year()), static_cast<unsigned>(civil.month()), static_cast<unsigned>(civil.day())};
}

std::string DayText(DayNumber day) { return daily::DayText(DayOf(day)); }

std::optional<DayNumber> ParseDay(std::string_view text) {
  std::optional<daily::Day> day = daily::ParseDay(text);
  // Day 0 is 1970-01-01, so this keeps every parsed number at zero or above.
  if (!day || day->year < 1970) return std::nullopt;
  return NumberOf(*day);
}

DayNumber MonthStart(DayNumber day) {
  daily::Day first = DayOf(day);
  // 2027-01-14 becomes 2027-01-01.
  first.day = 1;
  return NumberOf(first);
}

}  // namespace league
