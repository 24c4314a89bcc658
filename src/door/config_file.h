#pragma once
// The door's configuration file: four text lines, the drop file's path, the
// BBS name and the sysop's first and last name. Start-up, the host's look at
// the drop file and the sysop's tool read it by the same rule.

#include <string>
#include <string_view>

namespace door {

/// The name the samples and the manual give the configuration file.
inline constexpr const char* kConfigFileName = "DOORCONF.CFG";

struct ConfigLines {
  std::string drop_file_path;
  std::string bbs_name;
  std::string sysop_first_name;
  std::string sysop_last_name;
};

/// The file's lines as DOS text (pc::TextReader); lines it does not have read as empty.
ConfigLines ParseConfigFile(std::string_view bytes);

}  // namespace door
