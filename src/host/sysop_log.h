#pragma once
// The one sink for the sysop's messages: start-up refusals, write faults and
// the end-of-call line. Where they go depends on where the caller is: a
// caller on stdio may see stderr (a board that hands the door its pty as
// stderr, or one that relays stderr to the caller), so then they go to
// syslog, identity "lorvo", with the node number. A log file named by
// LORVO_LOG or --log takes them in every case. Otherwise stderr, as
// `lorvo: text` lines for the terminal or the board's log.

#include <string>

namespace host {

class SysopLog {
 public:
  enum class Sink { kStderr, kSyslog, kFile };

  /// Chooses the sink: the file when `log_file` is not empty, else syslog
  /// when `caller_on_stdio`, else stderr.
  static Sink Choose(const std::string& log_file, bool caller_on_stdio);

  /// A log on the chosen sink. A file that cannot be opened falls back to
  /// syslog (a caller may be on stderr), and the first line says why.
  SysopLog(const std::string& log_file, bool caller_on_stdio);
  ~SysopLog();
  SysopLog(const SysopLog&) = delete;
  SysopLog& operator=(const SysopLog&) = delete;

  /// The node the messages are about, once known (0: none yet).
  void SetNode(int node) { node_ = node; }
  /// Writes one message, a line of text (UTF-8 or ASCII) without its line end.
  void Write(const std::string& line);

  Sink sink() const { return sink_; }
  /// True when each line goes out with the node number in front (syslog, the file).
  bool names_node() const { return sink_ != Sink::kStderr && node_ > 0; }

 private:
  std::string NodePrefix() const;
  void ToSyslog(const std::string& line) const;
  Sink sink_;
  int file_fd_ = -1;
  std::string file_error_;
  int node_ = 0;
};

}  // namespace host
