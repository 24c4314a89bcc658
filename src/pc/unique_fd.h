#pragma once
// The one owner of a host descriptor: closes it when it goes, moves but never
// copies, so that no path through a constructor or an error leaks one or
// closes one twice.

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pc {

class UniqueFd {
 public:
  UniqueFd() = default;
  /// Takes `fd` over; a negative one (a failed open) owns nothing.
  explicit UniqueFd(int fd) : fd_(fd < 0 ? -1 : fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

  /// Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  /// Closes what it owns and takes `fd` instead.
  void Reset(int fd = -1) {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd < 0 ? -1 : fd;
  }
  /// Closes now and tells how it went: 0 or the errno, for a caller to whom a
  /// failed close means the data may not be on the disk.
  [[nodiscard]] int Close() {
    if (fd_ < 0) return 0;
    int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace pc
