#pragma once
// The one sink for the sysop's messages: start-up refusals, write faults and
// the end-of-call line. Where they go depends on where the caller is: a
// caller on stdio may see stderr (a board that hands the door its pty as
// stderr, or one that relays stderr to the caller), so then they go to
// syslog, identity "lorvo", with the node number. A log file named by
// LORVO_LOG or --log takes them in every case. Otherwise stderr, as
// `lorvo: text` lines for the terminal or the board's log.
//
// A sink that cannot take them (a log file that cannot be opened or written,
// no syslog listening, no descriptor left) hands them to the next in a fixed
// order: syslog, the file lorvo.log in the door's folder, and stderr where
// the caller cannot see it. No open waits: a FIFO nobody reads is a log that
// cannot be opened.

#include <string>
#include <vector>

#include "pc/unique_fd.h"

namespace host {

class SysopLog {
 public:
  enum class Sink { kStderr, kSyslog, kFile, kNone };

  /// Where the messages may go.
  struct Places {
    /// The file --log or LORVO_LOG names; empty for none.
    std::string log_file;
    /// The caller may see stderr: it is never used then.
    bool caller_sees_stderr = false;
    /// The last file to fall back on: lorvo.log in the door's folder.
    std::string folder_file = "lorvo.log";
    /// The socket a syslog daemon listens on.
    std::string syslog_socket = "/dev/log";
    /// The board logs each stderr line as "lorvo: text" itself (Synchronet).
    bool board_names_program = false;
  };

  /// The most bytes of one message that go out; a longer one is cut there
  /// and marked with kCutMark.
  static constexpr size_t kMostLineBytes = 1024;
  static constexpr const char* kCutMark = " [cut]";

  /// Chooses the first sink: the file when `log_file` is not empty, else
  /// syslog when `caller_on_stdio`, else stderr.
  static Sink Choose(const std::string& log_file, bool caller_on_stdio);
  /// True when a syslog daemon takes messages on `socket_path`.
  static bool SyslogListens(const std::string& socket_path);

  /// A log on the first sink of `places` that opens, opened at the first
  /// message (by then the door may have given back descriptors it held).
  explicit SysopLog(Places places);
  ~SysopLog();
  SysopLog(const SysopLog&) = delete;
  SysopLog& operator=(const SysopLog&) = delete;

  /// The node the messages are about, once known (0: none yet).
  void SetNode(int node) { node_ = node; }
  /// Writes one message, a line of text (UTF-8 or ASCII) without its line end.
  void Write(const std::string& line);
  /// Writes the end-of-call line, "JOHN SMITH, 23 minutes left: left": on
  /// stderr as "lorvo: node 1, JOHN SMITH, ...", elsewhere as the other lines.
  void WriteCallEnd(const std::string& line);

  /// The sink the messages go to (opened now if it was not yet).
  Sink sink();

 private:
  /// A sink to try, with its file's path.
  struct Place {
    Sink sink;
    std::string path;
  };
  /// Opens the first sink from `next_` on that can take messages.
  void OpenNext();
  /// Opens a place; false, with the fault noted, when it cannot take messages.
  bool Open(const Place& place);
  bool OpenFile(const std::string& path);
  /// Sends one line (already cut) to the open sink; false when it failed.
  bool Send(const std::string& line, bool call_end);
  std::string NodePrefix() const;

  Places places_;
  std::vector<Place> order_;  // the sinks to try, first to last
  size_t next_ = 0;          // the next of order_ to try
  bool opened_ = false;
  Sink sink_ = Sink::kNone;
  bool syslog_open_ = false;
  pc::UniqueFd file_;
  std::vector<std::string> open_faults_;  // why sinks before this one could not be used
  int node_ = 0;
};

}  // namespace host
