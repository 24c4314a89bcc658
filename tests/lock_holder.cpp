#include "lock_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace testing_support {

LockHolder::LockHolder(const std::string& path, const std::string& replacement) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) inode_ = st.st_ino;
  int ready[2], command[2];
  if (pipe(ready) != 0 || pipe(command) != 0) return;
  const char* held = path.c_str();
  const char* incoming = replacement.empty() ? nullptr : replacement.c_str();
  pid_ = fork();
  if (pid_ == 0) {
    // Only system calls from here: a thread of the test could hold the
    // allocator's lock at the fork.
    int fd = open(held, O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
    char go = 1;
    if (write(ready[1], &go, 1) != 1) _exit(1);
    if (read(command[0], &go, 1) != 1) _exit(1);
    int rc = incoming ? rename(incoming, held) : unlink(held);
    close(fd);
    _exit(rc == 0 ? 0 : 1);
  }
  close(ready[1]);
  close(command[0]);
  command_fd_ = command[1];
  char got = 0;
  if (read(ready[0], &got, 1) != 1) pid_ = -1;
  close(ready[0]);
}

LockHolder::~LockHolder() {
  Release();
}

bool LockHolder::WaitForWaiter(double seconds) const {
  // A waiter's line in /proc/locks reads "N: -> POSIX ADVISORY WRITE PID MAJ:MIN:INODE ...".
  const std::string inode = ":" + std::to_string(inode_) + " ";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
      if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void LockHolder::Release() {
  if (command_fd_ >= 0) {
    char go = 1;
    if (write(command_fd_, &go, 1) != 1) {
    }
    close(command_fd_);
    command_fd_ = -1;
  }
  if (pid_ > 0) {
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

}  // namespace testing_support
