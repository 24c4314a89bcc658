#pragma once
// A program of commands as one table: each command is a row with its name,
// the words it takes, a line of help, its options and its function, and may
// hold sub-commands named by the word after its own. The command line is read
// by the door's option parser (host/options.h), with its rules; the help, the
// `help COMMAND` command and the checks of which options and how many words a
// command takes all come from the table.

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host/options.h"

namespace tools {

struct Invocation;

/// No limit on the words a command takes.
inline constexpr size_t kAnyWords = static_cast<size_t>(-1);

/// One command of a program.
struct Command {
  /// The word that names it.
  const char* name;
  /// The words it takes after its name, for the usage ("[FILE]"); "" for none.
  const char* words;
  /// One line for the help.
  const char* help;
  /// Its own options.
  std::span<const host::Option* const> options;
  /// Runs it; the exit status. Null for a command that holds sub-commands.
  int (*run)(const Invocation&);
  /// The most words it takes after its name.
  size_t most_words = 0;
  /// Its sub-commands, named by the word after its own.
  std::span<const Command> sub_commands = {};
};

/// A program of commands.
struct CommandTable {
  /// The program's name, as messages and the usage give it.
  const char* program;
  /// What --version prints.
  const char* version;
  /// The options every command takes (beside -h/--help and --version).
  std::span<const host::Option* const> options;
  std::span<const Command> commands;
  /// The end of --help: what the words mean, where more is said.
  const char* epilogue;
};

/// What a command's function is given.
struct Invocation {
  const CommandTable& table;
  /// The command and the commands it is a sub-command of, outermost first.
  std::vector<const Command*> path;
  const host::ParsedOptions& options;
  /// The words after the command's name.
  std::vector<std::string> words;
  std::ostream& out;
  std::ostream& err;

  /// A fault on the command line, told as every such fault is; the exit status 2.
  [[nodiscard]] int Fault(const std::string& why) const;
};

/// Reads the command line (the words after the program's name) and runs the
/// command it names; the exit status: 2 for a command line that cannot be read.
[[nodiscard]] int RunCommandLine(const CommandTable& table, const std::vector<std::string>& args, std::ostream& out,
                                 std::ostream& err);

/// What --help prints.
std::string ProgramHelp(const CommandTable& table);
/// What `help COMMAND` prints; `path` as in Invocation.
std::string CommandHelp(const CommandTable& table, const std::vector<const Command*>& path);

}  // namespace tools
