#include "league/names.h"

#include <chrono>
#include <cstdio>

namespace league {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }

std::chrono::year_month_day Civil(DayNumber day) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}};
}

std::optional<DayNumber> DayOf(int year, int month, int day) {
  std::chrono::year_month_day civil{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                    std::chrono::day{static_cast<unsigned>(day)}};
  if (year < 1970 || year > 9999 || !civil.ok()) return std::nullopt;
  return static_cast<DayNumber>(std::chrono::sys_days{civil}.time_since_epoch().count());
}

/// The number of `count` digits at `text[at]`, or -1.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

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
  return !name.empty() && name.size() <= most && name.find_first_not_of(' ') != std::string_view::npos;
}

std::string DayText(DayNumber day) {
  std::chrono::year_month_day civil = Civil(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(civil.year()),
                static_cast<unsigned>(civil.month()), static_cast<unsigned>(civil.day()));
  return text;
}

std::optional<DayNumber> ParseDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  return DayOf(year, month, day);
}

std::optional<DayNumber> DayOfDosDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  int month = Digits(text, 0, 2), day = Digits(text, 3, 2), year = Digits(text, 6, 4);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  return DayOf(year, month, day);
}

DayNumber DayOfUnixTime(int64_t seconds) {
  int64_t day = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  return static_cast<DayNumber>(day);
}

DayNumber MonthStart(DayNumber day) {
  std::chrono::year_month_day civil = Civil(day);
  return static_cast<DayNumber>(
      std::chrono::sys_days{civil.year() / civil.month() / std::chrono::day{1}}.time_since_epoch().count());
}

std::string MonthText(DayNumber day) { return DayText(day).substr(0, 7); }

}  // namespace league
