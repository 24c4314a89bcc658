/*
 * Turns a command line into a call of one function from a table, and writes help from the same
 * table. RunCommandLine parses the options, lets Resolve follow the words down to a command,
 * answers --help and --version, checks options and word count, and then runs the command with an
 * Invocation. The path that Resolve fills is shared by the rest: it names the command in faults,
 * decides which options are allowed and selects the help page. The `help` command is not part of
 * any table; Find and ProgramHelp add it.
 */
#include "tools/command_table.h"

#include <algorithm>

namespace tools {

namespace {

using host::HelpRow;
using host::Option;

// Declared ahead because the row of `help` below points to it, while its body needs the functions
// that use that row.
int Help(const Invocation& call);

/// `help [COMMAND]`, which every program of commands has.
constexpr Command kHelpCommand{"help", "[COMMAND]", "a command's usage and options", {}, Help, kAnyWords};

// Options are told apart by address, not by name: a table and the command that reads the option
// must use the same Option object.
bool Lists(std::span<const Option* const> options, const Option* option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

// Goes down into sub-commands and adds an option shared by several commands just once, in the
// order first met.
void CollectOptions(std::span<const Command> commands, std::vector<const Option*>& options) {
  for (const Command& command : commands) {
    for (const Option* option : command.options)
      if (!Lists(options, option)) options.push_back(option);
    CollectOptions(command.sub_commands, options);
  }
}

/// Every option of the program and of its commands, so that one may stand
/// before the command that takes it.
std::vector<const Option*> AllOptions(const CommandTable& table) {
  std::vector<const Option*> options(table.options.begin(), table.options.end());
  CollectOptions(table.commands, options);
  return options;
}

std::string QualifiedName(const std::vector<const Command*>& path) {
  std::string name;
  for (const Command* command : path) name += (name.empty() ? "" : " ") + std::string(command->name);
  return name;
}

std::string Names(std::span<const Command> commands) {
  std::string names;
  for (const Command& command : commands) names += (names.empty() ? "" : ", ") + std::string(command.name);
  return names;
}

// The table's own commands are searched first, and `help` is found at the top level only, so
// "league help" is an unknown command unless league has one.
const Command* Find(std::span<const Command> commands, const std::string& name, bool top) {
  for (const Command& command : commands)
    if (name == command.name) return &command;
  return top && name == kHelpCommand.name ? &kHelpCommand : nullptr;
}

/// Follows the words to the command they name, into `path`; `used` counts
/// the words that named it. A fault, or empty; `path` holds as much as the
/// words named even then.
std::string Resolve(const CommandTable& table, const std::vector<std::string>& words, std::vector<const Command*>& path,
                    size_t& used) {
  // The path must come in empty, as the search starts from the table's top commands. For "league
  // standings x" it ends with two commands and `used` at 2, leaving x as a word for the command.
  std::span<const Command> choices = table.commands;
  used = 0;
  while (path.empty() || !path.back()->sub_commands.empty()) {
    std::string outer = path.empty() ? "" : QualifiedName(path) + " ";
    // The words ran out at a command that only holds others; Help relies on the path being filled
    // here although a fault is returned.
    if (used == words.size()) return path.empty() ? "which command?" : outer + "wants a command: " + Names(choices);
    const Command* next = Find(choices, words[used], path.empty());
    if (!next) return "unknown command " + outer + words[used];
    path.push_back(next);
    ++used;
    choices = next->sub_commands;
  }
  return {};
}

// An option of an outer command is taken by its sub-commands too, since the whole path is
// searched.
bool Takes(const std::vector<const Command*>& path, const CommandTable& table, const Option* option) {
  if (option == &host::kHelpOption || option == &host::kVersionOption || Lists(table.options, option)) return true;
  return std::any_of(path.begin(), path.end(), [&](const Command* command) { return Lists(command->options, option); });
}

/// The commands that take `option`, for the fault of one given to another.
void Owners(std::span<const Command> commands, const Option* option, std::vector<const Command*>& path,
            std::string& owners) {
  for (const Command& command : commands) {
    // Pushed and popped around the descent, so the path spells the full name, such as "league
    // standings", when an owner is found.
    path.push_back(&command);
    if (Lists(command.options, option)) owners += (owners.empty() ? "" : " and ") + QualifiedName(path);
    Owners(command.sub_commands, option, path, owners);
    path.pop_back();
  }
}

/// The first option given that the command does not take; a fault, or empty.
std::string MisplacedOption(const CommandTable& table, const Invocation& call) {
  for (const auto& given : call.options.given) {
    if (Takes(call.path, table, given.first)) continue;
    std::vector<const Command*> path;
    std::string owners;
    // Owners finds at least one command: the parser was given only the options of the table and
    // its commands, and Takes has already let the table's pass.
    Owners(table.commands, given.first, path, owners);
    return host::LongForm(*given.first) + " belongs to " + owners;
  }
  return {};
}

/// The options as a usage line shows them: " [--pick N] [--csv]".
std::string UsageOf(std::span<const Option* const> options) {
  std::string usage;
  for (const Option* option : options)
    usage += " [" + host::LongForm(*option) + (option->value ? std::string(" ") + option->value : "") + "]";
  return usage;
}

// The path must not be empty. Options stand behind the command that owns them, so an outer
// command's come before the sub-command's name.
std::string UsageLine(const CommandTable& table, const std::vector<const Command*>& path) {
  const Command& command = *path.back();
  std::string line = std::string("Usage: ") + table.program + UsageOf(table.options);
  for (const Command* step : path) line += std::string(" ") + step->name + UsageOf(step->options);
  if (!command.sub_commands.empty()) line += " COMMAND";
  if (*command.words) line += std::string(" ") + command.words;
  return host::Wrapped(line, 4) + "\n";
}

std::vector<HelpRow> CommandRows(std::span<const Command> commands) {
  std::vector<HelpRow> rows;
  for (const Command& command : commands) {
    std::string label = command.name;
    if (!command.sub_commands.empty()) label += " COMMAND";
    if (*command.words) label += std::string(" ") + command.words;
    rows.push_back({label, command.help});
  }
  return rows;
}

std::vector<HelpRow> OptionRows(std::span<const Option* const> options) {
  std::vector<HelpRow> rows;
  for (const Option* option : options) rows.push_back(host::OptionRow(*option));
  return rows;
}

std::vector<HelpRow> CommonRows(const CommandTable& table) {
  std::vector<HelpRow> rows = OptionRows(table.options);
  rows.push_back(host::OptionRow(host::kHelpOption));
  rows.push_back(host::OptionRow(host::kVersionOption));
  return rows;
}

int Help(const Invocation& call) {
  if (call.words.empty()) {
    call.out << ProgramHelp(call.table);
    return 0;
  }
  std::vector<const Command*> path;
  size_t used = 0;
  std::string fault = Resolve(call.table, call.words, path, used);
  // A command that holds sub-commands is named whole by its own name.
  if (used < call.words.size())
    return call.Fault(fault.empty() ? "too many words after help " + QualifiedName(path) : fault);
  call.out << CommandHelp(call.table, path);
  return 0;
}

}  // namespace

int Invocation::Fault(const std::string& why) const {
  // Under `help` the path holds only `help` itself, whose page would not explain the fault, so the
  // reader is sent to the program's help.
  bool whole_program = path.empty() || path.back() == &kHelpCommand;
  std::string help = std::string(table.program) + (whole_program ? " --help" : " help " + QualifiedName(path));
  err << table.program << ": " << host::UsageFault(why, help) << "\n";
  return 2;
}

std::string ProgramHelp(const CommandTable& table) {
  std::vector<HelpRow> commands = CommandRows(table.commands);
  // Added by hand, as `help` is in no table.
  commands.push_back(CommandRows({&kHelpCommand, 1}).front());
  return std::string("Usage: ") + table.program + UsageOf(table.options) + " COMMAND [OPTIONS] [WORDS]\n\nCommands:\n" +
         host::HelpTable(commands) + "\nOptions of every command:\n" + host::HelpTable(CommonRows(table)) + "\n" +
         host::Wrapped(table.epilogue, 0) + "\n";
}

std::string CommandHelp(const CommandTable& table, const std::vector<const Command*>& path) {
  const Command& command = *path.back();
  std::string help = UsageLine(table, path) + "\n" + host::Wrapped(command.help, 0) + "\n";
  if (!command.sub_commands.empty()) help += "\nCommands:\n" + host::HelpTable(CommandRows(command.sub_commands));
  std::vector<HelpRow> options;
  // Gathers the options of the outer commands too, outermost first, matching what Takes accepts.
  for (const Command* step : path) {
    std::vector<HelpRow> own = OptionRows(step->options);
    options.insert(options.end(), own.begin(), own.end());
  }
  if (!options.empty()) help += "\nOptions:\n" + host::HelpTable(options);
  return help + "\nOptions of every command:\n" + host::HelpTable(CommonRows(table));
}

int RunCommandLine(const CommandTable& table, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  // Parsing needs the options of all commands, as the command is not known yet: in "--week 3
  // league standings" the parser must know that 3 is a value, or it would pass for the command's
  // name.
  host::ParsedOptions parsed = host::ParseOptions(args, AllOptions(table));
  // The Invocation refers to `parsed` and the table, which live until the command returns; its
  // words stay empty until the checks are passed.
  Invocation call{table, {}, parsed, {}, out, err};
  size_t used = 0;
  std::string unresolved = Resolve(table, parsed.words, call.path, used);
  // Help and version are answered before any fault is told, so "-h frob" still prints help.
  if (parsed.Has(host::kHelpOption)) {
    out << (call.path.empty() ? ProgramHelp(table) : CommandHelp(table, call.path));
    return 0;
  }
  if (parsed.Has(host::kVersionOption)) {
    out << table.version;
    return 0;
  }
  // Only one fault is told, in this order: the parser's, an unresolved command, then a misplaced
  // option. The path is already filled, so the message can point to the closest help page.
  std::string fault = parsed.error;
  if (fault.empty()) fault = unresolved;
  if (fault.empty()) fault = MisplacedOption(table, call);
  if (!fault.empty()) return call.Fault(fault);
  call.words.assign(parsed.words.begin() + static_cast<std::ptrdiff_t>(used), parsed.words.end());
  const Command& command = *call.path.back();
  if (call.words.size() > command.most_words) return call.Fault("too many words after " + QualifiedName(call.path));
  // Resolve stops without a fault only at a command without sub-commands, so such a row must have
  // a function.
  return command.run(call);
}

}  // namespace tools
