#include "host/command_line.h"

#include <algorithm>
#include <utility>

namespace host {

namespace {

struct Option {
  const char* name;
  /// The environment variable it stands for; null for --drop-file.
  const char* setting;
};

constexpr Option kValueOptions[] = {
    {"--drop-file", nullptr},      {"--com1", "LORVO_COM1"},       {"--com2", "LORVO_COM2"},
    {"--local", "LORVO_LOCAL"},    {"--charset", "LORVO_CHARSET"}, {"--log", "LORVO_LOG"},
    {"--daily-questions", "LORVO_DAILY_QUESTIONS"},
    {"--daily-seconds", "LORVO_DAILY_SECONDS"},
    {"--daily-speed-bonus", "LORVO_DAILY_SPEED_BONUS"},
    {"--daily-streak-bonus", "LORVO_DAILY_STREAK_BONUS"},
    {"--daily-streak-cap", "LORVO_DAILY_STREAK_CAP"},
    {"--daily-key-file", "LORVO_DAILY_KEY_FILE"},
    {"--daily-zone", "LORVO_DAILY_ZONE"},
};

const Option* FindOption(const std::string& name) {
  for (const Option& option : kValueOptions)
    if (name == option.name) return &option;
  return nullptr;
}

}  // namespace

std::string CommandLine::Tail() const {
  std::string tail;
  for (const std::string& word : words) tail += (tail.empty() ? "" : " ") + word;
  return tail;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  auto fail = [&](const std::string& why) {
    if (line.error.empty()) line.error = why + " (lorvo --help shows the usage)";
  };
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || arg.rfind("--", 0) != 0) {
      line.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help") {
      line.help = true;
      continue;
    }
    if (arg == "--version") {
      line.version = true;
      continue;
    }
    if (arg == "--daily") {
      line.settings["LORVO_DAILY"] = "1";
      continue;
    }
    size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    const Option* option = FindOption(name);
    if (!option) {
      fail("unknown option " + name);
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (value.empty()) {
      fail(name + " wants a value");
      continue;
    }
    if (option->setting) {
      line.settings[option->setting] = value;
    } else {
      line.drop_file = value;
    }
  }
  return line;
}

Setting SettingsFrom(const CommandLine& line, Setting fallback) {
  return [settings = line.settings, fallback = std::move(fallback)](const char* name) -> const char* {
    auto given = settings.find(name);
    if (given != settings.end()) return given->second.c_str();
    return fallback ? fallback(name) : nullptr;
  };
}

std::string VersionText() { return std::string("Lorvo Trivia ") + LORVO_VERSION + "\n"; }

namespace {

/// "  KEY" padded to the column at which the option lines' texts start.
std::string KeyColumn(const std::string& key) {
  constexpr size_t kTextColumn = 20;
  std::string column = "  " + key;
  column.resize(std::max(column.size() + 1, kTextColumn), ' ');
  return column;
}

}  // namespace

std::string UsageText(const std::string& drop_file_names, const std::vector<TypeKeyHelp>& type_keys) {
  const std::string names = "  " + drop_file_names + "\n";
  std::string keys;
  for (const TypeKeyHelp& key : type_keys) keys += KeyColumn(key.key) + key.text + "\n";
  return VersionText() +
         "A multiple-choice trivia door for bulletin board systems.\n"
         "\n"
         "Usage: lorvo [options] DOORCONF.CFG [TYPE]\n"
         "\n"
         "DOORCONF.CFG holds four lines: the drop file's path, the BBS name, and the\n"
         "sysop's first and last name. The drop file's kind comes from its name, in any\n"
         "case:\n" +
         names +
         "or from a type key after DOORCONF.CFG:\n" +
         keys +
         "\n"
         "Options, before or after DOORCONF.CFG (each wins over its environment variable):\n"
         "  --drop-file PATH  the drop file, instead of line 1 of DOORCONF.CFG\n"
         "  --com1 SPEC       COM1's line (LORVO_COM1): stdio, fd:N, fd:N,telnet,\n"
         "                    listen:[ADDR:]PORT or a device path such as /dev/ttyS0\n"
         "  --com2 SPEC       COM2's line (LORVO_COM2), the same forms\n"
         "  --local SPEC      the sysop's console (LORVO_LOCAL): tty, none or a terminal\n"
         "  --charset SET     the caller's character set (LORVO_CHARSET): cp437 or utf8\n"
         "  --log FILE        the sysop's messages go to FILE (LORVO_LOG)\n"
         "  --daily           the daily challenge, not the trivia game (LORVO_DAILY=1)\n"
         "  --daily-questions N      questions a day, 5 to 20 (LORVO_DAILY_QUESTIONS; 10)\n"
         "  --daily-seconds S        seconds an answer, 5 to 99 (LORVO_DAILY_SECONDS; 20)\n"
         "  --daily-speed-bonus on|off   up to 10 points for speed\n"
         "                    (LORVO_DAILY_SPEED_BONUS; on)\n"
         "  --daily-streak-bonus on|off  points for right answers in a row\n"
         "                    (LORVO_DAILY_STREAK_BONUS; off)\n"
         "  --daily-streak-cap N     the streak bonus's most, 1 to 10\n"
         "                    (LORVO_DAILY_STREAK_CAP; 5)\n"
         "  --daily-key-file FILE    the day's key, the file's first line: boards that\n"
         "                    share it and their questions play the same set\n"
         "                    (LORVO_DAILY_KEY_FILE)\n"
         "  --daily-zone TZ   the day turns at midnight in TZ, such as Europe/Berlin\n"
         "                    (LORVO_DAILY_ZONE; the board's local time)\n"
         "  --help            this text\n"
         "  --version         the title and version\n"
         "\n"
         "With no line set, a caller the drop file puts on a port is on stdin and stdout\n"
         "(DOOR32.SYS: on the descriptor it names, when that is open), and the console is\n"
         "then none. With the caller on stdio the sysop's messages go to syslog (or the\n"
         "--log file), never to the caller; otherwise they go to stderr.\n";
}

}  // namespace host
