/*
 * Reads the daily challenge's settings through a lookup handed in by the caller, so the code
 * doesn't depend on where the values come from. A setting that isn't set leaves its field alone,
 * and the defaults of DailySettings stand. Faults travel as text, with empty meaning success;
 * ReadDailySettings passes on the first one it finds. The key takes a second step: only its file's
 * path is stored here, and KeyFromFile later cuts the key from the bytes the caller has read.
 */
#include "daily/settings.h"

#include <string_view>

#include "daily/day.h"

namespace daily {

namespace {

std::string Named(const pc::HostSetting& name, const char* value) {
  return pc::LongForm(name.option) + " (" + name.variable + ") " + value;
}

/// A whole number from `lo` to `hi`; the fault, or empty.
std::string ReadNumber(const SettingLookup& setting, const pc::HostSetting& name, int lo, int hi, int& into) {
  const char* value = setting(name.variable);
  if (!value) return {};
  std::string_view text = value;
  int number = 0;
  // A value that is set but empty is a fault, unlike one that isn't set.
  bool digits = !text.empty() && text.size() <= 3;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    number = number * 10 + (c - '0');
  }
  if (!digits || number < lo || number > hi)
    return Named(name, value) + ": a number from " + std::to_string(lo) + " to " + std::to_string(hi);
  // Stored only after the checks, so a refused value leaves the earlier one in place.
  into = number;
  return {};
}

std::string ReadSwitch(const SettingLookup& setting, const pc::HostSetting& name, bool& into) {
  const char* value = setting(name.variable);
  if (!value) return {};
  std::string_view text = value;
  // The match is exact, so "ON" in capitals is refused.
  if (text == "on" || text == "1" || text == "yes") {
    into = true;
  } else if (text == "off" || text == "0" || text == "no") {
    into = false;
  } else {
    return Named(name, value) + ": on or off";
  }
  return {};
}

}  // namespace

bool DailyAsked(const SettingLookup& setting) {
  const char* value = setting(kDailyEntry.variable);
  return value && std::string_view(value) != "0" && std::string_view(value) != "off";
}

std::string ReadDailySettings(const SettingLookup& setting, DailySettings& s) {
  // The list is built in full before the loop looks at it: all five reads run, in this order, even
  // when the first fails. After a fault the settings may therefore be partly changed, and the
  // earliest fault in the list is the one told.
  for (const std::string& fault : {
           ReadNumber(setting, kDailyQuestions, kFewestQuestions, kMostQuestions, s.questions),
           ReadNumber(setting, kDailySeconds, kFewestSeconds, kMostSeconds, s.scoring.seconds),
           ReadSwitch(setting, kDailySpeedBonus, s.scoring.speed_bonus),
           ReadSwitch(setting, kDailyStreakBonus, s.scoring.streak_bonus),
           ReadNumber(setting, kDailyStreakCap, 1, kMostStreakCap, s.scoring.streak_cap),
       })
    if (!fault.empty()) return fault;
  if (const char* zone = setting(kDailyZone.variable)) {
    if (!ZoneKnown(zone)) return Named(kDailyZone, zone) + ": no such time zone (such as Europe/Berlin)";
    s.zone = zone;
  }
  if (const char* file = setting(kDailyKeyFile.variable)) s.key_file = file;
  return {};
}

std::string KeyFromFile(const std::string& bytes) {
  // Stops at either line-end character, so "abc\r\n" and "abc\n" both give "abc"; with no line
  // end, find_first_of gives npos and the whole text is taken.
  return bytes.substr(0, bytes.find_first_of("\r\n"));
}

}  // namespace daily
