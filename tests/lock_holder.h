#pragma once
// Another process holding the fcntl lock on a file, as another node or the
// sysop's tool holds it, for tests of what a node waiting on that lock does
// when the file is replaced or removed before the lock goes.

#include <sys/types.h>

#include <string>

namespace testing_support {

class LockHolder {
 public:
  /// Forks a child that locks `path` and returns once it holds the lock. On
  /// Release the child renames `replacement` over `path` (or, when it is
  /// empty, removes `path`) and only then lets the lock go.
  LockHolder(const std::string& path, const std::string& replacement);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  /// Waits until a process is blocked waiting for the held lock (the kernel's
  /// lock table shows it); false when none came within the time.
  bool WaitForWaiter(double seconds) const;
  /// Replaces or removes the file, then releases the lock.
  void Release();

 private:
  pid_t pid_ = -1;
  int command_fd_ = -1;
  ino_t inode_ = 0;
};

}  // namespace testing_support
