#pragma once
// The one option parser of the door and the sysop's tool, with one set of
// rules for both:
//
//   --name VALUE, --name=VALUE, -x VALUE   an option with a value
//   --name, -x                             a flag
//   -h, --help and --version               taken by every program
//   --                                     every word after it is a word
//
// A word that does not begin with '-' (or is "-" alone) is a word, wherever
// it stands. The help texts are made here too, so that both programs show
// their options alike.

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pc/option.h"

namespace host {

using pc::LongForm;
using pc::Option;

inline constexpr Option kHelpOption{"help", 'h', nullptr, "this text"};
inline constexpr Option kVersionOption{"version", 0, nullptr, "the title and version"};

/// A command line read against a set of options.
struct ParsedOptions {
  /// The words that are not options, in order.
  std::vector<std::string> words;
  /// The options given, in order, each with its value ("" for a flag).
  std::vector<std::pair<const Option*, std::string>> given;
  /// The first fault, such as "unknown option --com3"; empty when none.
  std::string error;

  bool Has(const Option& option) const;
  /// The value given last; null when the option was not given.
  const std::string* Value(const Option& option) const;
};

/// Reads `args` (the words after the program's name) against `options`;
/// -h/--help and --version are always known. Reading goes on after a fault,
/// so that --help anywhere still counts.
[[nodiscard]] ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const Option* const> options);

/// A fault on the command line, with where the usage is shown: "unknown
/// option --com3 (lorvo --help shows the usage)".
std::string UsageFault(const std::string& why, const std::string& help_command);

/// One row of a help table.
struct HelpRow {
  std::string label;
  std::string text;
};

/// The rows as "  label  text", the texts in one column and wrapped to fit
/// 80 columns; a label too wide for its column puts its text on the next line.
std::string HelpTable(const std::vector<HelpRow>& rows);
/// The help row of an option: "-o, --output FILE" and its help line.
HelpRow OptionRow(const Option& option);
/// Text wrapped to 80 columns, each line after the first indented by `indent`.
std::string Wrapped(const std::string& text, size_t indent, size_t first_column = 0);

}  // namespace host
