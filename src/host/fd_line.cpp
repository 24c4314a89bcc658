#include "host/fd_line.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

/// Milliseconds on the monotonic clock.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

bool IsSocket(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
}

}  // namespace

FdLine::FdLine(int read_fd, int write_fd, bool owned, LineOptions options) : LineEndpoint(options) {
  LendWireRoom();  // a descriptor takes the bytes as they come
  if (owned) {
    owned_read_.Reset(read_fd);
    if (write_fd != read_fd) owned_write_.Reset(write_fd);
  }
  Use(read_fd, write_fd);
}

FdLine::FdLine(LineOptions options) : LineEndpoint(options) { LendWireRoom(); }

FdLine::~FdLine() { Release(); }

void FdLine::TakeOver(int fd) {
  for (const Found& f : found_)
    if (f.fd == fd) return;
  Found found{fd, fcntl(fd, F_GETFL), std::nullopt};
  termios t{};
  if (isatty(fd) && tcgetattr(fd, &t) == 0) {
    found.terminal = t;
    termios raw = t;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
  }
  if (found.flags >= 0) fcntl(fd, F_SETFL, found.flags | O_NONBLOCK);
  found_.push_back(found);
}

void FdLine::Attach(pc::UniqueFd fd) {
  owned_read_ = std::move(fd);
  Use(owned_read_.get(), owned_read_.get());
}

void FdLine::Use(int read_fd, int write_fd) {
  read_fd_ = read_fd;
  write_fd_ = write_fd;
  TakeOver(read_fd_);
  TakeOver(write_fd_);
  BeginCall();
}

void FdLine::Release() {
  // Backwards: stdin and stdout may be one terminal, found raw the second time.
  for (auto f = found_.rbegin(); f != found_.rend(); ++f) {
    if (f->terminal) tcsetattr(f->fd, TCSANOW, &*f->terminal);
    if (f->flags >= 0) fcntl(f->fd, F_SETFL, f->flags);
  }
  found_.clear();
  owned_read_.Reset();
  owned_write_.Reset();
  read_fd_ = write_fd_ = -1;
}

void FdLine::ReadSome() {
  char buf[4096];
  while (carrier() && read_fd_ >= 0) {
    size_t room = InputRoom();
    if (room == 0) return;
    ssize_t n = read(read_fd_, buf, room < sizeof buf ? room : sizeof buf);
    if (n > 0) {
      FromWire(std::string_view(buf, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    HangUp();  // EOF, EIO from a pty whose other side closed, a reset
    return;
  }
}

void FdLine::WriteSome() {
  while (carrier() && write_fd_ >= 0) {
    std::string_view pending = PendingOutput();
    if (pending.empty()) return;
    ssize_t n = write(write_fd_, pending.data(), pending.size());
    if (n > 0) {
      OutputDone(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    HangUp();  // EPIPE, ECONNRESET, EIO: nobody reads any more
    return;
  }
}

void FdLine::Pump() {
  WriteSome();
  ReadSome();
}

double FdLine::PrepareWait(std::vector<pollfd>& fds) {
  WriteSome();
  read_index_ = write_index_ = -1;
  if (!carrier() || read_fd_ < 0) return kNoDeadline;
  short read_events = InputRoom() > 0 ? POLLIN : 0;
  short write_events = PendingOutput().empty() ? 0 : POLLOUT;
  if (read_fd_ == write_fd_) {
    if (read_events | write_events) {
      read_index_ = write_index_ = static_cast<int>(fds.size());
      fds.push_back(pollfd{read_fd_, static_cast<short>(read_events | write_events), 0});
    }
    return kNoDeadline;
  }
  if (read_events) {
    read_index_ = static_cast<int>(fds.size());
    fds.push_back(pollfd{read_fd_, read_events, 0});
  }
  if (write_events) {
    write_index_ = static_cast<int>(fds.size());
    fds.push_back(pollfd{write_fd_, write_events, 0});
  }
  return kNoDeadline;
}

void FdLine::FinishWait(const std::vector<pollfd>& fds) {
  auto revents = [&](int index) -> short {
    return index >= 0 && index < static_cast<int>(fds.size()) ? fds[static_cast<size_t>(index)].revents : 0;
  };
  short r = revents(read_index_);
  short w = read_index_ == write_index_ ? r : revents(write_index_);
  read_index_ = write_index_ = -1;
  if (w & (POLLOUT | POLLERR | POLLHUP)) WriteSome();
  if (r & (POLLIN | POLLERR | POLLHUP)) ReadSome();
  // A hang-up with nothing left to read; the read above has seen the EOF
  // unless the input buffer was full.
  if ((r & (POLLHUP | POLLERR | POLLNVAL)) && !(r & POLLIN)) HangUp();
}

void FdLine::Shutdown() {
  // The closing lines were sent: let them go, within limits.
  int64_t deadline = NowMs() + kFlushLimitMs;
  while (carrier() && write_fd_ >= 0 && !PendingOutput().empty()) {
    WriteSome();
    if (PendingOutput().empty()) break;
    int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{write_fd_, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  if (owned() && carrier() && IsSocket(write_fd_)) {
    // Close the way that keeps the last bytes: FIN first, then what the
    // caller still sends is read and dropped until he closes too (briefly).
    ::shutdown(write_fd_, SHUT_WR);
    int64_t linger_end = NowMs() + 500;
    char buf[512];
    for (;;) {
      int64_t left = linger_end - NowMs();
      if (left <= 0) break;
      pollfd p{read_fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
      ssize_t n = read(read_fd_, buf, sizeof buf);
      if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) break;
    }
  }
  Release();
}

}  // namespace host
