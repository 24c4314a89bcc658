#include "host/sysop_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/local_time.h"

namespace host {

SysopLog::Sink SysopLog::Choose(const std::string& log_file, bool caller_on_stdio) {
  if (!log_file.empty()) return Sink::kFile;
  return caller_on_stdio ? Sink::kSyslog : Sink::kStderr;
}

SysopLog::SysopLog(const std::string& log_file, bool caller_on_stdio)
    : sink_(Choose(log_file, caller_on_stdio)) {
  if (sink_ == Sink::kFile) {
    // Appended to, never truncated: many nodes may share one log.
    file_fd_ = open(log_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (file_fd_ < 0) {
      file_error_ = "cannot open the log file " + log_file + ": " + std::strerror(errno);
      sink_ = Sink::kSyslog;
    }
  }
  if (sink_ == Sink::kSyslog) openlog("lorvo", LOG_PID, LOG_USER);
  if (!file_error_.empty()) Write(file_error_);
}

SysopLog::~SysopLog() {
  if (file_fd_ >= 0) close(file_fd_);
  if (sink_ == Sink::kSyslog) closelog();
}

std::string SysopLog::NodePrefix() const { return node_ > 0 ? "node " + std::to_string(node_) + ": " : ""; }

void SysopLog::ToSyslog(const std::string& line) const {
  syslog(LOG_NOTICE, "%s%s", NodePrefix().c_str(), line.c_str());
}

void SysopLog::Write(const std::string& line) {
  switch (sink_) {
    case Sink::kStderr:
      std::fprintf(stderr, "lorvo: %s\n", line.c_str());
      break;
    case Sink::kSyslog:
      ToSyslog(line);
      break;
    case Sink::kFile: {
      // One appending write per line, so that lines of nodes sharing the file never mix.
      std::string text = LocalTimeText(std::chrono::system_clock::now(), false) + " lorvo[" + std::to_string(getpid()) +
                         "] " + NodePrefix() + line + "\n";
      // A log on a full disk loses nothing: the line goes to syslog instead.
      if (write(file_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        openlog("lorvo", LOG_PID, LOG_USER);
        ToSyslog(line);
      }
      break;
    }
  }
}

}  // namespace host
