#pragma once
// Another process holding the fcntl lock on a file, as another node or the
// sysop's tool holds it, for tests of what a node waiting on that lock does.

#include <sys/types.h>

#include <string>

namespace testing_support {

class LockHolder {
 public:
  /// Forks a child that locks `path` and returns once it holds the lock.
  explicit LockHolder(const std::string& path);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  /// Lets the lock go (the child ends).
  void Release();

 private:
  pid_t pid_ = -1;
  int command_fd_ = -1;
};

}  // namespace testing_support
