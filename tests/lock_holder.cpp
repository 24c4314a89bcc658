#include "lock_holder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testing_support {

LockHolder::LockHolder(const std::string& path) {
  int ready[2], command[2];
  if (pipe(ready) != 0 || pipe(command) != 0) return;
  const char* held = path.c_str();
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
    // Ending lets the lock go.
    _exit(read(command[0], &go, 1) == 1 ? 0 : 1);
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
