#pragma once
// The daily challenge's settings, as the host gives them (an option or an
// environment variable each; see README and lorvo(1)).

#include <cstdint>
#include <functional>
#include <string>

#include "daily/month_file.h"
#include "daily/scoring.h"

namespace daily {

/// A setting's value by its variable's name (LORVO_DAILY_QUESTIONS), or null when not set.
using SettingLookup = std::function<const char*(const char*)>;

/// One setting: its variable and option, for reading it and naming it in messages.
struct SettingName {
  const char* variable;
  const char* option;
};
inline constexpr SettingName kDailyEntry = {"LORVO_DAILY", "--daily"};
inline constexpr SettingName kDailyQuestions = {"LORVO_DAILY_QUESTIONS", "--daily-questions"};
inline constexpr SettingName kDailySeconds = {"LORVO_DAILY_SECONDS", "--daily-seconds"};
inline constexpr SettingName kDailySpeedBonus = {"LORVO_DAILY_SPEED_BONUS", "--daily-speed-bonus"};
inline constexpr SettingName kDailyStreakBonus = {"LORVO_DAILY_STREAK_BONUS", "--daily-streak-bonus"};
inline constexpr SettingName kDailyStreakCap = {"LORVO_DAILY_STREAK_CAP", "--daily-streak-cap"};
inline constexpr SettingName kDailyKeyFile = {"LORVO_DAILY_KEY_FILE", "--daily-key-file"};
inline constexpr SettingName kDailyZone = {"LORVO_DAILY_ZONE", "--daily-zone"};

/// The fewest and most seconds a question may be given.
inline constexpr int kFewestSeconds = 5;
inline constexpr int kMostSeconds = 99;

struct DailySettings {
  int questions = 10;
  ScoringRules scoring;
  /// The key's file, when one is set; the key itself is read from it and is
  /// never logged or shown.
  std::string key_file;
  std::string key;
  /// A time zone such as Europe/Berlin; empty for the board's local time.
  std::string zone;
  /// Room for players in a month's file made now.
  uint32_t new_records = kDefaultPlayerRecords;
};

/// True when the entry is asked for (--daily, or LORVO_DAILY=1).
bool DailyAsked(const SettingLookup& setting);
/// Reads every daily setting (all but the key, which the caller reads from
/// key_file); the fault, naming the setting and what it takes, or empty.
std::string ReadDailySettings(const SettingLookup& setting, DailySettings& settings);
/// The key from a key file's bytes: its first line, without the line end.
std::string KeyFromFile(const std::string& bytes);

}  // namespace daily
