#pragma once
// Values a drop-file reader keeps only to write them back at exit.

#include <string>
#include <vector>

namespace door {

/// One value as a reader took it from a drop file.
struct ReadValue {
  /// The whole line (or the record field's bytes) exactly as it stood.
  std::string line;
  /// The value as read: the line or its first item, cut or padded to its width.
  std::string text;
  /// A numeric value, in the precision of its kind; whole kinds are not cut to 16 bits.
  double number = 0;
};

struct KeptValues {
  /// A text drop file: the value of line k at index k - 1.
  std::vector<ReadValue> values;
  /// A text drop file: the lines after those the reader takes, byte for byte.
  std::string trailing;
  /// PCBOARD.SYS: the record's 128 bytes as read at start-up.
  std::string record;

  const ReadValue& at(int line) const { return values.at(static_cast<size_t>(line - 1)); }
};

}  // namespace door
