#pragma once
// The host's local date and time as the sysop's messages and the trace write
// them: 2026-12-21 14:05:09, or 2026-12-21 14:05:09.123 to the millisecond.

#include <chrono>
#include <string>

namespace host {

std::string LocalTimeText(std::chrono::system_clock::time_point when, bool milliseconds);

}  // namespace host
