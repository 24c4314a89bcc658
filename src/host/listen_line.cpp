/*
 * Listens on a TCP port and turns the first connection into the line's descriptor. Listen binds at
 * wiring time, so a busy port shows up as an error then; the blocking wait comes later, when
 * ControlLines first sees DTR. WaitForCaller hands the connection to FdLine through Attach and
 * closes the listening socket however the wait ends, so a line gets one wait and at most one
 * caller.
 */
#include "host/listen_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

// Splits at the last colon, so "[::1]:23" gives "::1" and "23", and a bare "23" gets the loopback
// address. ":23" is refused for its empty address. The limit of five digits keeps stol within
// range; port 0 passes here.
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
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return std::stol(port) <= 65535;
}

namespace {

/// The port a socket is bound to.
int BoundPort(int fd) {
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0) return 0;
  if (bound.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return 0;
}

}  // namespace

std::unique_ptr<ListenLine> ListenLine::Listen(const std::string& address, const std::string& port,
                                               LineOptions options, int wake_fd, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(address.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    error = "cannot listen on " + address + ":" + port + ": " + gai_strerror(rc);
    return nullptr;
  }
  std::string why = "no address";
  pc::UniqueFd listener;
  // Takes the first address that can be bound. When none can, why holds the reason of the last one
  // tried.
  for (addrinfo* a = found; a && !listener; a = a->ai_next) {
    pc::UniqueFd fd(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd) {
      why = std::strerror(errno);
      continue;
    }
    int on = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd.get(), a->ai_addr, a->ai_addrlen) == 0 && listen(fd.get(), 1) == 0)
      listener = std::move(fd);
    else
      why = std::strerror(errno);
  }
  freeaddrinfo(found);
  if (!listener) {
    error = "cannot listen on " + address + ":" + port + ": " + why;
    return nullptr;
  }
  // Read before the call below, where moving the listener into its parameter could empty it before
  // get() runs.
  int bound_port = BoundPort(listener.get());
  return std::unique_ptr<ListenLine>(new ListenLine(std::move(listener), bound_port, options, wake_fd));
}

// Only the charset comes from options; the first flag is true whatever the caller passed.
ListenLine::ListenLine(pc::UniqueFd listener, int bound_port, LineOptions options, int wake_fd)
    : FdLine(LineOptions{true, options.charset}),
      listener_(std::move(listener)),
      wake_fd_(wake_fd),
      bound_port_(bound_port) {}

void ListenLine::ControlLines(uint8_t dtr_rts) {
  if ((dtr_rts & pc::uart::kMcrDtr) && !waited_) WaitForCaller();
}

void ListenLine::WaitForCaller() {
  // Set before the wait, so that raising DTR again does not start a second one, even when no
  // caller came.
  waited_ = true;
  while (listener_) {
    pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    int rc = poll(fds, wake_fd_ >= 0 ? 2 : 1, -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Looked at before the listener, so an ending signal wins over a caller already queued. When
    // wake_ends_wait_ returns false it must have emptied the descriptor, or poll would return at
    // once again.
    if (wake_fd_ >= 0 && (fds[1].revents & POLLIN)) {
      if (!wake_ends_wait_ || wake_ends_wait_()) break;  // told to stop waiting
      continue;
    }
    if (!(fds[0].revents & POLLIN)) continue;
    pc::UniqueFd conn(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn) {
      // A caller who gave up before accept is no reason to stop; the wait goes on for the next
      // one.
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      break;
    }
    int on = 1;
    setsockopt(conn.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    answered_ = true;
    Attach(std::move(conn));
    WriteSome();  // the telnet offers go out at once
    break;
  }
  // One caller only: nobody else gets through.
  listener_.Reset();
}

void ListenLine::Shutdown() {
  // With the listener gone, a later DTR finds the loop condition false and does not block.
  listener_.Reset();
  FdLine::Shutdown();
}

}  // namespace host
