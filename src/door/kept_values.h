#pragma once
// Values a drop-file reader keeps only to write them back at exit.

#include <map>
#include <string>

namespace door {

struct KeptValues {
  /// Kept texts, by line number (text files) or offset (binary records).
  std::map<int, std::string> text;
  /// Kept numbers, by line number.
  std::map<int, double> number;
  /// Kept numeric items exactly as they stood in the file, by line number.
  std::map<int, std::string> item_text;
  /// Everything after the lines the reader takes, as it stood in the file.
  std::string trailing;
};

}  // namespace door
