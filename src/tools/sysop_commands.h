#pragma once
// The sysop's tool, lorvo-sysop: its commands as one table (sysop_commands.cpp),
// run by the command table's reader (command_table.h).
//
// Adding a command: a row in kCommands and its function; its options are
// host::Option constants listed in the row.

#include <ostream>
#include <string>
#include <vector>

#include "tools/command_table.h"

namespace tools {

/// The door's directory a command works on: --dir, else the current one.
std::string DoorDirectoryOf(const Invocation& call);
/// A whole number of at most 18 digits, as an option's value.
[[nodiscard]] bool WholeNumber(const std::string& text, unsigned long long& value);

/// The tool's commands.
const CommandTable& SysopCommands();

/// Runs the tool on the words after its name; the exit status.
[[nodiscard]] int RunSysopTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
