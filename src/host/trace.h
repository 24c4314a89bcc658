#pragma once
// The sysop's trace (--trace FILE): for the sysop who writes "F8 does nothing
// on my terminal", one line per event, appended, with the date and time to
// the millisecond:
//
//   2026-12-21 14:05:09.123 lorvo[4711] console in "\e[19~" keys F8
//   2026-12-21 14:05:09.130 lorvo[4711] COM1 in "3\r" gives "3\r"
//   2026-12-21 14:05:09.131 lorvo[4711] COM1 out "3"
//
// The console's line is what a read from its terminal brought and the keys
// the decoder made of them; a line's is what a read from the wire brought and
// what its decoders (telnet, UTF-8) gave the UART, or what went out on the
// wire. Bytes are shown as a C string: printable ASCII as it is, \e, \r, \n,
// \t, and \xNN for every other byte.
//
// With no trace the lines and the console hold a null pointer and test it
// once per read or write, never per byte.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/unique_fd.h"

namespace host {

class Trace {
 public:
  /// Opens `path` for appending, made when missing (mode 0600), without ever
  /// waiting (a FIFO with no reader) and without becoming the controlling
  /// terminal. Null, with the reason in `error`, when it cannot be opened, is
  /// not a plain file (a symbolic link included: never followed), belongs to
  /// another user or has a second name.
  [[nodiscard]] static std::unique_ptr<Trace> Open(const std::string& path, std::string& error);

  /// A line's read: the wire bytes and what its decoders gave the UART.
  void LineRead(std::string_view line, std::string_view wire, std::string_view delivered);
  /// Bytes a line wrote to its wire.
  void LineSent(std::string_view line, std::string_view wire);
  /// The line's caller is gone.
  void LineHungUp(std::string_view line);
  /// The console's read and the keys decoded from it; `held` when the
  /// decoder waits for more bytes. Empty `bytes`: the keys a time-out gave.
  void ConsoleRead(std::string_view bytes, const std::vector<std::string>& keys, bool held);

  /// Why the trace stopped (a write failed); empty while it goes on.
  const std::string& error() const { return error_; }

 private:
  Trace(pc::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  void Write(const std::string& event);

  pc::UniqueFd fd_;
  std::string path_;
  std::string error_;
};

/// Bytes as the trace shows them: "\e[19~".
std::string TracedBytes(std::string_view bytes);
/// A key as the keyboard buffer holds it, by name: 'a', Enter, F8, Alt-X.
std::string KeyName(const std::string& key);

}  // namespace host
