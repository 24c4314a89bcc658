#pragma once
// The sysop's view of the daily challenge: the boards, the day's set, a
// player's entries removed (under the month files' locks), CSV.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

struct DailyToolOptions {
  std::string dir = ".";
  std::vector<std::string> words;  ///< the sub-command and its words
  std::string month;               ///< YYYY-MM; empty: the day's month
  std::string day;                 ///< YYYY-MM-DD; empty: today
  std::string zone;                ///< the door's --daily-zone
  std::string key_file;            ///< the door's --daily-key-file
  int questions = 10;
  bool utf8 = false;               ///< names to the terminal in UTF-8
};

/// `lorvo-sysop daily boards|set|remove NAME|csv`: the exit status.
int DailyCommand(const DailyToolOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tools
