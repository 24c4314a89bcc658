/*
 * Fills the configuration fields from text already in memory, by line position alone.
 */
#include "door/config_file.h"

#include "pc/text_reader.h"

namespace door {

ConfigLines ParseConfigFile(std::string_view bytes) {
  pc::TextReader reader(bytes);
  ConfigLines lines;
  // Each read consumes one line, so these four statements must keep the file's order.
  lines.drop_file_path = reader.ReadLine();
  lines.bbs_name = reader.ReadLine();
  lines.sysop_first_name = reader.ReadLine();
  lines.sysop_last_name = reader.ReadLine();
  return lines;
}

}  // namespace door
