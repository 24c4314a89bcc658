#pragma once
// The daily challenge's settings, as the host gives them (an option or an
// environment variable each; see README and lorvo(1)), and the rows that
// name them.

#include <cstdint>
#include <functional>
#include <string>

#include "daily/month_file.h"
#include "daily/scoring.h"
#include "pc/option.h"

namespace daily {

/// A setting's value by its variable's name (LORVO_DAILY_QUESTIONS), or null when not set.
using SettingLookup = std::function<const char*(const char*)>;

// The rows of the daily challenge's settings, in the host settings' form
// (pc/option.h): the door's parser and --help read them with the host's own,
// and a test holds the manual page to them.
inline constexpr pc::HostSetting kDailyEntry{
    {"daily", 0, nullptr, "the daily challenge, not the trivia game"}, "LORVO_DAILY", "1 (on)", "the trivia game"};
inline constexpr pc::HostSetting kDailyQuestions{
    {"daily-questions", 0, "N", "questions a day"}, "LORVO_DAILY_QUESTIONS", "5 to 20", "10"};
inline constexpr pc::HostSetting kDailySeconds{
    {"daily-seconds", 0, "S", "seconds an answer"}, "LORVO_DAILY_SECONDS", "5 to 99", "20"};
inline constexpr pc::HostSetting kDailySpeedBonus{
    {"daily-speed-bonus", 0, "on|off", "up to 10 points for speed"}, "LORVO_DAILY_SPEED_BONUS", "on or off", "on"};
inline constexpr pc::HostSetting kDailyStreakBonus{{"daily-streak-bonus", 0, "on|off", "points for right answers in a row"},
                                                    "LORVO_DAILY_STREAK_BONUS",
                                                    "on or off",
                                                    "off"};
inline constexpr pc::HostSetting kDailyStreakCap{
    {"daily-streak-cap", 0, "N", "the streak bonus's most"}, "LORVO_DAILY_STREAK_CAP", "1 to 10", "5"};
inline constexpr pc::HostSetting kDailyKeyFile{
    {"daily-key-file", 0, "FILE", "the day's key, the file's first line"},
    "LORVO_DAILY_KEY_FILE",
    "a file; boards that share it and their questions play the same set",
    "no key"};
inline constexpr pc::HostSetting kDailyZone{{"daily-zone", 0, "TZ", "the zone whose midnight turns the day"},
                                            "LORVO_DAILY_ZONE",
                                            "a time zone such as Europe/Berlin",
                                            "the board's local time"};

/// Every daily setting, in the order the door's help lists them.
inline constexpr const pc::HostSetting* kDailySettings[] = {&kDailyEntry,       &kDailyQuestions, &kDailySeconds,
                                                             &kDailySpeedBonus,  &kDailyStreakBonus,
                                                             &kDailyStreakCap,   &kDailyKeyFile,   &kDailyZone};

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
  uint32_t new_records = kFirstPlayerRecords;
};

/// True when the entry is asked for (--daily, or LORVO_DAILY=1).
bool DailyAsked(const SettingLookup& setting);
/// Reads every daily setting (all but the key, which the caller reads from
/// key_file); the fault, naming the setting and what it takes, or empty.
std::string ReadDailySettings(const SettingLookup& setting, DailySettings& settings);
/// The key from a key file's bytes: its first line, without the line end.
std::string KeyFromFile(const std::string& bytes);

}  // namespace daily
