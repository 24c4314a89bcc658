#pragma once
// What a league's names may be. A league's name and a board's tag become
// names of folders and files and travel in every file between boards, so
// they are held to a few plain characters; a day is YYYY-MM-DD.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "daily/day.h"

namespace league {

/// The longest league name and board tag.
inline constexpr size_t kMostLeagueName = 16;
inline constexpr size_t kMostBoardTag = 8;
/// The longest player's name a result carries: the bulletin's name field.
inline constexpr size_t kMostPlayerName = 25;
/// The longest board name a join request or the member list carries.
inline constexpr size_t kMostBoardName = 40;

/// 1 to 16 letters, digits, - and _, starting with a letter or digit.
bool IsLeagueName(std::string_view name);
/// 2 to 8 capital letters and digits.
bool IsBoardTag(std::string_view tag);
/// A player's or a board's name as a file may carry it: 1 to `most` bytes,
/// not all spaces.
bool IsShownName(std::string_view name, size_t most);

/// A day as a count from 1970-01-01, which makes the arithmetic of days
/// plain; the daily challenge's Day is the same day in the calendar's terms.
using DayNumber = int32_t;
DayNumber NumberOf(const daily::Day& day);
daily::Day DayOf(DayNumber day);
/// YYYY-MM-DD.
std::string DayText(DayNumber day);
/// The day a YYYY-MM-DD text names; nullopt for anything else (a day that
/// does not exist, a year before 1970).
std::optional<DayNumber> ParseDay(std::string_view text);
/// The first day of the day's month.
DayNumber MonthStart(DayNumber day);

}  // namespace league
