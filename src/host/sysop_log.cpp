#include "host/sysop_log.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/local_time.h"

namespace host {

namespace {

/// The line cut to kMostLineBytes, at the start of a UTF-8 character, and marked.
std::string Capped(const std::string& line) {
  if (line.size() <= SysopLog::kMostLineBytes) return line;
  size_t end = SysopLog::kMostLineBytes;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return line.substr(0, end) + SysopLog::kCutMark;
}

/// Writes all of `text` in one write; false when it did not all go.
bool WriteWhole(int fd, const std::string& text) {
  return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

SysopLog::Sink SysopLog::Choose(const std::string& log_file, bool caller_on_stdio) {
  if (!log_file.empty()) return Sink::kFile;
  return caller_on_stdio ? Sink::kSyslog : Sink::kStderr;
}

bool SysopLog::SyslogListens(const std::string& socket_path) {
  sockaddr_un address{};
  if (socket_path.empty() || socket_path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size());
  for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
    pc::UniqueFd probe(socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
    if (probe && connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  }
  return false;
}

SysopLog::SysopLog(Places places) : places_(std::move(places)) {
  const bool stderr_allowed = !places_.caller_sees_stderr;
  if (!places_.log_file.empty()) order_.push_back({Sink::kFile, places_.log_file});
  if (places_.log_file.empty() && stderr_allowed) order_.push_back({Sink::kStderr, {}});
  order_.push_back({Sink::kSyslog, {}});
  if (!places_.folder_file.empty()) order_.push_back({Sink::kFile, places_.folder_file});
  if (!places_.log_file.empty() && stderr_allowed) order_.push_back({Sink::kStderr, {}});
}

SysopLog::Sink SysopLog::sink() {
  if (!opened_) {
    opened_ = true;
    OpenNext();
  }
  return sink_;
}

SysopLog::~SysopLog() {
  if (syslog_open_) closelog();
}

void SysopLog::OpenNext() {
  file_.Reset();
  sink_ = Sink::kNone;
  while (next_ < order_.size()) {
    const Place& place = order_[next_++];
    if (!Open(place)) continue;
    sink_ = place.sink;
    // The new sink says first why the ones before it were passed over.
    std::vector<std::string> faults;
    faults.swap(open_faults_);
    for (const std::string& fault : faults) Write(fault);
    return;
  }
}

bool SysopLog::Open(const Place& place) {
  switch (place.sink) {
    case Sink::kStderr:
      return fcntl(STDERR_FILENO, F_GETFL) >= 0;
    case Sink::kSyslog:
      if (!SyslogListens(places_.syslog_socket)) {
        open_faults_.push_back("no syslog daemon listens on " + places_.syslog_socket);
        return false;
      }
      openlog("lorvo", LOG_PID, LOG_USER);
      syslog_open_ = true;
      return true;
    case Sink::kFile:
      return OpenFile(place.path);
    case Sink::kNone:
      break;
  }
  return false;
}

bool SysopLog::OpenFile(const std::string& path) {
  // Appended to, never truncated: many nodes may share one log. Never
  // waited for: a FIFO nobody reads fails at once (ENXIO).
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  file_.Reset(open(path.c_str(), flags, 0644));
  if (!file_) open_faults_.push_back("cannot open the log file " + path + ": " + std::strerror(errno));
  return static_cast<bool>(file_);
}

std::string SysopLog::NodePrefix() const { return node_ > 0 ? "node " + std::to_string(node_) + ": " : ""; }

void SysopLog::Write(const std::string& line) {
  const std::string text = Capped(line);
  while (sink() != Sink::kNone && !Send(text, false)) OpenNext();
}

void SysopLog::WriteCallEnd(const std::string& line) {
  const std::string text = Capped(line);
  while (sink() != Sink::kNone && !Send(text, true)) OpenNext();
}

bool SysopLog::Send(const std::string& line, bool call_end) {
  switch (sink_) {
    case Sink::kStderr: {
      // The end-of-call line names its node in its own form on stderr.
      std::string node = node_ > 0 ? (call_end ? "node " + std::to_string(node_) + ", " : NodePrefix()) : "";
      return WriteWhole(STDERR_FILENO, (places_.board_names_program ? "" : "lorvo: ") + node + line + "\n");
    }
    case Sink::kSyslog:
      syslog(LOG_NOTICE, "%s%s", NodePrefix().c_str(), line.c_str());
      return true;
    case Sink::kFile: {
      // One appending write per line, so that lines of nodes sharing the file never mix.
      std::string text = LocalTimeText(std::chrono::system_clock::now(), false) + " lorvo[" + std::to_string(getpid()) +
                         "] " + NodePrefix() + line + "\n";
      if (WriteWhole(file_.get(), text)) return true;
      open_faults_.push_back("could not write to the log file: " + std::string(std::strerror(errno)));
      return false;
    }
    case Sink::kNone:
      break;
  }
  return false;
}

}  // namespace host
