/*
 * Answers one incoming TCP call and hands the connection to FdLine as a telnet line. The
 * constructor resolves the address and starts listening, but does not wait; the wait begins when
 * ControlLines first sees DTR raised. WaitForCaller then sleeps until a connection or a wake-up
 * arrives, and closes the listener either way. CloseListener sets listen_fd_ to -1, so the wait,
 * Shutdown and the destructor may each call it.
 */
#include "pc/host/listen_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

// The last colon splits the text, so "[::1]:2323" gives address ::1 and port 2323, while a bare
// "2323" listens on loopback only. An empty address, as in ":2323", is refused.
bool SplitListenAddress(const std::string& text, std::string& address, std::string& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    address = "127.0.0.1";
    port = text;
  } else {
    address = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
      address = address.substr(1, address.size() - 2);
    if (address.empty()) return false;
  }
  // Five digits at most keep stol from overflowing; 99999 gets past this line and fails the range
  // check below.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return std::stol(port) <= 65535;
}

ListenLine::ListenLine(const std::string& address, const std::string& port, LineOptions options, int wake_fd,
                       std::string& error)
    : FdLine(LineOptions{true, options.charset}), wake_fd_(wake_fd) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(address.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    error = "cannot listen on " + address + ":" + port + ": " + gai_strerror(rc);
    return;
  }
  std::string why = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      why = std::strerror(errno);
      continue;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 1) == 0) {
      listen_fd_ = fd;
      sockaddr_storage bound{};
      socklen_t len = sizeof bound;
      // With port 0 the kernel chooses, so the real number is read back from the socket.
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) == 0) {
        if (bound.ss_family == AF_INET)
          bound_port_ = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        else if (bound.ss_family == AF_INET6)
          bound_port_ = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
      }
      break;
    }
    // errno is saved before close can overwrite it; if no address works, the last failure is the
    // one reported.
    why = std::strerror(errno);
    close(fd);
  }
  freeaddrinfo(found);
  if (listen_fd_ < 0) error = "cannot listen on " + address + ":" + port + ": " + why;
}

ListenLine::~ListenLine() { CloseListener(); }

void ListenLine::CloseListener() {
  if (listen_fd_ >= 0) close(listen_fd_);
  listen_fd_ = -1;
}

void ListenLine::ControlLines(uint8_t dtr_rts) {
  if ((dtr_rts & pc::uart::kMcrDtr) && !waited_) WaitForCaller();
}

void ListenLine::WaitForCaller() {
  // Set before the wait, so that dropping and raising DTR later does not start a second one.
  waited_ = true;
  while (listen_fd_ >= 0) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // Without a wake descriptor just the first entry is passed to poll.
    int rc = poll(fds, wake_fd_ >= 0 ? 2 : 1, -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (wake_fd_ >= 0 && (fds[1].revents & POLLIN)) break;  // told to stop waiting
    if (!(fds[0].revents & POLLIN)) continue;
    int conn = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      break;
    }
    int on = 1;
    setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    answered_ = true;
    Attach(conn, conn, true);
    WriteSome();  // the telnet offers go out at once
    break;
  }
  // One caller only: nobody else gets through.
  CloseListener();
}

void ListenLine::Shutdown() {
  CloseListener();
  FdLine::Shutdown();
}

}  // namespace host
