#pragma once
// The door's command line: the options, taken out first, and the words that
// are left, the described form `DOORCONF.CFG [TYPE]`. Each host setting can
// be given as an option, and there it wins over the environment.
//
//   lorvo [options] DOORCONF.CFG [TYPE] [options]
//
// An option is `--name VALUE` or `--name=VALUE`; `--` ends the options.

#include <map>
#include <string>
#include <vector>

#include "host/wiring.h"

namespace host {

struct CommandLine {
  /// The words left once the options are out, in order.
  std::vector<std::string> words;
  /// --drop-file: the drop file's path; empty when not given.
  std::string drop_file;
  /// Host settings given as options, by the environment variable each stands
  /// for (--com1 is LORVO_COM1).
  std::map<std::string, std::string> settings;
  bool help = false;
  bool version = false;
  /// What was wrong with the options; empty when nothing was.
  std::string error;

  /// The words joined by blanks: the command tail the door reads.
  std::string Tail() const;
};

/// Reads the arguments after the program's name.
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// A host setting from the command line, else from `fallback` (the environment).
Setting SettingsFrom(const CommandLine& line, Setting fallback);

/// A type key as `lorvo --help` lists it.
struct TypeKeyHelp {
  std::string key;
  /// What the key chooses, in a few words.
  std::string text;
};

/// What `lorvo --help` prints; `drop_file_names` ("PCBOARD.SYS, DOOR.SYS,
/// ...") and `type_keys` come from the door's BBS-type table.
std::string UsageText(const std::string& drop_file_names, const std::vector<TypeKeyHelp>& type_keys);
/// What `lorvo --version` prints.
std::string VersionText();

}  // namespace host
