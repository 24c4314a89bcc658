#pragma once
// The door's command line: the options, taken out first, and the words that
// are left, the described form `DOORCONF.CFG [TYPE]`. The options are the
// host settings' (host/settings.h), read by the one option parser
// (host/options.h); there each wins over the environment.
//
//   lorvo [options] DOORCONF.CFG [TYPE] [options]

#include <map>
#include <span>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/settings.h"

namespace host {

struct CommandLine {
  /// The words left once the options are out, in order.
  std::vector<std::string> words;
  /// --drop-file: the drop file's path; empty when not given.
  std::string drop_file;
  /// Host settings given as options, by their environment variable (--com1 is LORVO_COM1).
  std::map<std::string, std::string> settings;
  bool help = false;
  bool version = false;
  /// What was wrong with the options; empty when nothing was.
  std::string error;

  /// The words joined by blanks: the command tail the door reads.
  std::string Tail() const;
};

/// The rows of the settings a command line takes: the host's, and the daily
/// challenge's beside them in the program.
using SettingRows = std::span<const HostSetting* const>;

/// Reads the arguments after the program's name, the options those of `rows`.
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& args, SettingRows rows = kHostSettings);

/// A host setting from the command line, else from `fallback` (the environment).
Setting SettingsFrom(const CommandLine& line, Setting fallback);

/// What `lorvo --help` prints: the options of `rows`, `drop_file_names` are the names that choose a
/// drop file's kind ("PCBOARD.SYS, DOOR.SYS, ..."), `type_keys` the BBS type
/// keys the command line takes, each with what it chooses.
std::string UsageText(SettingRows rows, const std::string& drop_file_names, const std::vector<HelpRow>& type_keys);
/// What `lorvo --version` prints.
std::string VersionText();

}  // namespace host
