/*
 * Turns the program's arguments into a CommandLine and writes the help and version texts.
 * ParseCommandLine hands the parser pointers to the options inside the rows, and finds the row of
 * each parsed option again by that same pointer. SettingsFrom then lays the parsed values over
 * another source, so parsing comes first.
 */
#include "host/command_line.h"

#include <algorithm>
#include <utility>

namespace host {

namespace {

std::vector<const Option*> OptionsOf(SettingRows rows) {
  std::vector<const Option*> options;
  for (const HostSetting* row : rows) options.push_back(&row->option);
  return options;
}

// Compares addresses, not names, so `option` must point into these very rows; an option of no row,
// such as kHelpOption, gives null.
const HostSetting* RowOf(SettingRows rows, const Option* option) {
  for (const HostSetting* row : rows)
    if (&row->option == option) return row;
  return nullptr;
}

/// The help text of a setting: its line, its variable, its values and what holds unset.
std::string SettingHelp(const HostSetting& row) {
  std::string text = row.option.help;
  if (row.variable) text += std::string(" (") + row.variable + ")";
  return text + ": " + row.values + "; unset: " + row.fallback;
}

}  // namespace

std::string CommandLine::Tail() const {
  std::string tail;
  for (const std::string& word : words) tail += (tail.empty() ? "" : " ") + word;
  return tail;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, SettingRows rows) {
  ParsedOptions parsed = ParseOptions(args, OptionsOf(rows));
  CommandLine line;
  line.words = std::move(parsed.words);
  line.help = parsed.Has(kHelpOption);
  line.version = parsed.Has(kVersionOption);
  // An error does not stop the filling below, so a caller looks at `error` before using the other
  // fields.
  if (!parsed.error.empty()) line.error = UsageFault(parsed.error, "lorvo --help");
  for (const auto& [option, value] : parsed.given) {
    const HostSetting* row = RowOf(rows, option);
    // A row may have no variable, and a null one cannot become a map key: such a row needs a
    // branch of its own before the map.
    if (row == &kDropFile)
      line.drop_file = value;
    else if (row)
      line.settings[row->variable] = row->option.value ? value : kFlagOn;
  }
  return line;
}

Setting SettingsFrom(const CommandLine& line, Setting fallback) {
  // The lambda owns a copy of the map, so `line` may go away, but a returned pointer lasts no
  // longer than the Setting that gave it.
  return [settings = line.settings, fallback = std::move(fallback)](const char* name) -> const char* {
    auto given = settings.find(name);
    if (given != settings.end()) return given->second.c_str();
    return fallback ? fallback(name) : nullptr;
  };
}

std::string VersionText() { return std::string("Lorvo Trivia ") + LORVO_VERSION + "\n"; }

std::string UsageText(SettingRows rows, const std::string& drop_file_names, const std::vector<HelpRow>& type_keys) {
  std::vector<HelpRow> options;
  for (const HostSetting* row : rows) options.push_back({OptionRow(row->option).label, SettingHelp(*row)});
  options.push_back(OptionRow(kHelpOption));
  options.push_back(OptionRow(kVersionOption));
  return VersionText() +
         "A multiple-choice trivia door for bulletin board systems.\n"
         "\n"
         "Usage: lorvo [options] DOORCONF.CFG [TYPE]\n"
         "\n"
         "DOORCONF.CFG holds four lines: the drop file's path, the BBS name, and the\n"
         "sysop's first and last name. The drop file's kind comes from its name, in any\n"
         "case:\n"
         "  " +
         drop_file_names +
         "\n"
         "or from a type key after DOORCONF.CFG:\n" +
         HelpTable(type_keys) +
         "\n"
         "Options, before or after DOORCONF.CFG (each wins over its environment variable):\n" +
         HelpTable(options);
}

}  // namespace host
