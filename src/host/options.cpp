/*
 * Reads command lines against tables of options and lays out the help text for those tables.
 * ParseOptions sorts the arguments into words and options and leaves each option to ReadOption,
 * which may consume the next argument as its value. Options are recorded and looked up by the
 * address of their Option object, so callers must ask with the same object they put in the table.
 */
#include "host/options.h"

#include <sstream>

namespace host {

namespace {

constexpr size_t kWidth = 80;
/// Where the texts of a help table begin.
constexpr size_t kTextColumn = 20;

const Option* const kCommonOptions[] = {&kHelpOption, &kVersionOption};

// The common options are searched first, so a program's own table cannot take over --help or -h. A
// letter of 0 means no short form. Forms must match whole, which makes "-ox" unknown.
const Option* FindOption(const std::string& form, std::span<const Option* const> options) {
  for (std::span<const Option* const> set : {std::span<const Option* const>(kCommonOptions), options}) {
    for (const Option* option : set) {
      bool short_form = option->letter && form == std::string{'-', option->letter};
      if (form == LongForm(*option) || short_form) return option;
    }
  }
  return nullptr;
}

bool IsWord(const std::string& arg) { return arg.size() < 2 || arg[0] != '-'; }

/// Reads the option at args[i] (moving i past a value it takes); an error, or empty.
std::string ReadOption(const std::vector<std::string>& args, size_t& i, std::span<const Option* const> options,
                       ParsedOptions& parsed) {
  const std::string& arg = args[i];
  // Only long forms are split, at the first '=': "--output=x=y" gives the value "x=y", while
  // "-o=x" stays whole and is unknown. Without '=', npos makes substr take the whole argument.
  size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
  std::string form = arg.substr(0, equals);
  const Option* option = FindOption(form, options);
  if (!option) return "unknown option " + form;
  std::string value;
  if (!option->value) {
    if (equals != std::string::npos) return form + " takes no value";
  } else if (equals != std::string::npos) {
    value = arg.substr(equals + 1);
  } else if (i + 1 < args.size()) {
    // Advances the caller's index too, so the value is not read again as a word or option.
    value = args[++i];
  }
  // Catches "--output=", an empty next argument and an option standing last alike.
  if (option->value && value.empty()) return form + " wants a value";
  parsed.given.emplace_back(option, std::move(value));
  return {};
}

}  // namespace

bool ParsedOptions::Has(const Option& option) const { return Value(option) != nullptr; }

const std::string* ParsedOptions::Value(const Option& option) const {
  // Searched from the back, so the last value given wins.
  for (auto it = given.rbegin(); it != given.rend(); ++it)
    if (it->first == &option) return &it->second;
  return nullptr;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const Option* const> options) {
  ParsedOptions parsed;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (options_end || IsWord(args[i])) {
      parsed.words.push_back(args[i]);
    } else if (args[i] == "--") {
      options_end = true;
    } else {
      std::string error = ReadOption(args, i, options, parsed);
      if (parsed.error.empty()) parsed.error = error;
    }
  }
  return parsed;
}

std::string UsageFault(const std::string& why, const std::string& help_command) {
  return why + " (" + help_command + " shows the usage)";
}

// Words are never split: one longer than the line stands on a line of its own. At column 76 a word
// of 3 letters still fits (76 + 1 + 3 = 80), and one of 4 moves down.
std::string Wrapped(const std::string& text, size_t indent, size_t first_column) {
  std::istringstream words(text);
  std::string out, word;
  size_t column = first_column;
  bool line_begun = false;
  while (words >> word) {
    if (line_begun && column + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_begun = false;
    }
    if (line_begun) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_begun = true;
  }
  return out;
}

HelpRow OptionRow(const Option& option) {
  std::string label = option.letter ? std::string("-") + option.letter + ", " : "";
  label += LongForm(option);
  if (option.value) label += std::string(" ") + option.value;
  return {label, option.help};
}

std::string HelpTable(const std::vector<HelpRow>& rows) {
  std::string out;
  for (const HelpRow& row : rows) {
    std::string label = "  " + row.label;
    // A label needs two blanks before the text column. "  -o, --output FILE" has 19 characters,
    // and 19 + 2 exceeds 20, so its text goes below; "  --csv" has 7 and is padded with 13 blanks.
    std::string text = Wrapped(row.text, kTextColumn, kTextColumn);
    if (text.empty()) {
      out += label + "\n";
    } else if (label.size() + 2 > kTextColumn) {
      out += label + "\n" + std::string(kTextColumn, ' ') + text + "\n";
    } else {
      out += label + std::string(kTextColumn - label.size(), ' ') + text + "\n";
    }
  }
  return out;
}

}  // namespace host
