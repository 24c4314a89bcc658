/*
 * Formats a time point as local time, adding milliseconds separately because std::tm holds none.
 */
#include "host/local_time.h"

#include <cstdio>
#include <ctime>

namespace host {

std::string LocalTimeText(std::chrono::system_clock::time_point when, bool milliseconds) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  if (milliseconds) {
    // What remains beyond the whole second: 9.007 s less 9 s is 7 ms, which %03d pads to ".007".
    auto into_second = when - std::chrono::system_clock::from_time_t(seconds);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(into_second).count();
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(ms));
  }
  return text;
}

}  // namespace host
