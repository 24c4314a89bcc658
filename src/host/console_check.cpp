// The console's check before the door starts, apart from console.cpp: the
// terminfo header's macros would clash with the console's own names.

#include "host/console.h"

// Tries the device and its terminal type in the order open, isatty, type, setupterm, cursor
// capability; the first failure sets the error text, and the descriptor is closed again whatever
// the outcome.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

std::string Console::TerminalType(const Settings& settings) {
  if (!settings.terminal_type.empty()) return settings.terminal_type;
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

bool Console::HasTerminfoString(const char* capability) {
  const char* value = tigetstr(capability);
  // tigetstr gives null for a string the type lacks and -1 for a name that is no string
  // capability.
  return value && value != reinterpret_cast<const char*>(-1) && *value;
}

bool Console::Check(const Settings& settings, std::string& error) {
  const std::string& device = settings.device;
  // O_NOCTTY keeps the device from becoming the process's controlling terminal; O_NONBLOCK keeps
  // the open from waiting for a carrier.
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + device + ": " + std::strerror(errno);
    return false;
  }
  bool ok = false;
  std::string type = TerminalType(settings);
  // With somewhere to put its status, setupterm returns an error instead of printing a message and
  // exiting the program.
  int status = 0;
  if (!isatty(fd)) {
    error = device + " is not a terminal";
  } else if (type.empty()) {
    error = "the terminal type is not set (TERM is empty)";
  } else if (setupterm(type.c_str(), fd, &status) != OK) {
    error = "the terminal type " + type + " is not known";
  } else {
    // Reads the entry setupterm just made current, so it must precede del_curterm.
    ok = HasTerminfoString("cup");
    if (!ok) error = "the terminal type " + type + " cannot place the cursor";
    del_curterm(cur_term);
  }
  close(fd);
  return ok;
}

}  // namespace host
