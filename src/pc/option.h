#pragma once
// A command-line option and a setting of the door, as plain rows of data. They
// sit at the bottom so that each layer can keep the rows of its own settings
// (host/settings.h, daily/settings.h) while the one parser (host/options.h)
// and the door's help read them all.

#include <string>

namespace pc {

/// One command-line option.
struct Option {
  /// The long form, --name.
  const char* name;
  /// The short form, -x; 0 for none.
  char letter;
  /// The value's name in the help (FILE); null for a flag.
  const char* value;
  /// One line for the help.
  const char* help;
};

/// The option's long form, as messages name it: "--output".
inline std::string LongForm(const Option& option) { return std::string("--") + option.name; }

/// A setting of the door: an environment variable or an option (the option
/// wins). Adding one is a row in its layer's table and the code that reads
/// it through the row.
struct HostSetting {
  /// The option, its value's name (null for an on/off setting) and its help line.
  Option option;
  /// The environment variable; null for a setting that is an option only.
  const char* variable;
  /// The values it takes.
  const char* values;
  /// What holds when it is not set.
  const char* fallback;
};

/// The value of an on/off setting given as its option, as its variable would be set.
inline constexpr char kFlagOn[] = "1";

}  // namespace pc
