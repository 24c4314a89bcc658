#pragma once
// A line on host descriptors: an inherited pty, tty, pipe pair or socket (as
// BBSes hand native doors their caller), a serial device, or an accepted
// telnet connection. Descriptors are non-blocking for the visit; a terminal
// is raw for the visit (no echo, no CR to LF mapping, no signal keys, 8 bits).
// Both are put back as found at the end.
//
// Carrier is the peer being there: EOF, EIO, a reset or a hang-up drops it.

#include <termios.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/line_endpoint.h"
#include "pc/unique_fd.h"

namespace host {

class FdLine : public LineEndpoint {
 public:
  /// A line on descriptors that are already connected. `owned` ones are
  /// closed at the end; inherited ones are left open for the BBS.
  FdLine(int read_fd, int write_fd, bool owned, LineOptions options);
  ~FdLine() override;

  void Pump() override;
  double PrepareWait(std::vector<pollfd>& fds) override;
  void FinishWait(const std::vector<pollfd>& fds) override;
  void Shutdown() override;

  /// Longest time Shutdown() waits for the last output to go.
  static constexpr int kFlushLimitMs = 2000;

  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }

 protected:
  /// A line whose descriptor comes later (Attach).
  explicit FdLine(LineOptions options);
  /// Takes over a connection that has just been made, one descriptor both ways.
  void Attach(pc::UniqueFd fd);
  /// Reads what fits and writes what is pending, without blocking.
  void ReadSome();
  void WriteSome();
  /// Gives the descriptors back as found, closing owned ones.
  void Release();

 private:
  struct Found {
    int fd;
    int flags;
    std::optional<termios> terminal;
  };
  void TakeOver(int fd);
  void Use(int read_fd, int write_fd);
  bool owned() const { return static_cast<bool>(owned_read_); }

  int read_fd_ = -1;
  int write_fd_ = -1;
  pc::UniqueFd owned_read_;   // set for a connection of our own, closed at the end
  pc::UniqueFd owned_write_;  // set when it writes on a second descriptor
  std::vector<Found> found_;
  int read_index_ = -1;
  int write_index_ = -1;
};

}  // namespace host
