#pragma once
// What the drop file says of the caller's line, read before the door starts,
// so that the host can wire its defaults from it (a caller on a port is on
// stdio; DOOR32.SYS names the descriptor it handed over). It reads the files
// as start-up will and shows nothing: start-up itself reports what is wrong.

#include <string>

namespace pc {
class DosFiles;
}

namespace door {

struct DropLine {
  /// 1 or 2: a caller is on that port; 0: local use.
  int port = 0;
  /// The line the drop file says the board handed over (DOOR32.SYS): the
  /// comm type (0 local, 1 serial, 2 telnet); else -1.
  int comm_type = -1;
  /// The comm or socket handle it names; else -1.
  int handle = -1;
  /// The node the drop file names; 0 when it names none.
  int node = 0;
  /// For messages: the drop file's path as given, and the lines the comm
  /// type and the handle stand on.
  std::string drop_file;
  int comm_type_line = 0;
  int handle_line = 0;
};

/// `command_tail`: the words of the command line (options taken out);
/// `drop_file_path`: the path given on the command line, or empty.
DropLine PeekDropLine(const pc::DosFiles& files, const std::string& command_tail, const std::string& drop_file_path);

}  // namespace door
