#include "host/signal_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "harness.h"
#include "lock_holder.h"

namespace host {
namespace {

using Handler = void (*)(int);

Handler Disposition(int signo) {
  struct sigaction sa {};
  sigaction(signo, nullptr, &sa);
  return sa.sa_handler;
}

TEST(SignalWatch, TakesTheSignalsWhileItLastsAndPutsTheDispositionsBack) {
  // A vanished caller (SIGPIPE) and a file past the size limit (SIGXFSZ)
  // must fail a write, not kill the door; the others are noted for Idle().
  const int signals[] = {SIGPIPE, SIGXFSZ, SIGTERM, SIGINT, SIGHUP};
  for (int signo : signals) signal(signo, SIG_DFL);
  {
    testing_support::TestBbs bbs;
    std::string error;
    std::unique_ptr<SignalWatch> watch = SignalWatch::Watch(bbs.machine, error);
    ASSERT_TRUE(watch) << error;
    EXPECT_EQ(Disposition(SIGPIPE), SIG_IGN);
    EXPECT_EQ(Disposition(SIGXFSZ), SIG_IGN);
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
      EXPECT_NE(Disposition(signo), SIG_DFL) << signo;
      EXPECT_NE(Disposition(signo), SIG_IGN) << signo;
    }
  }
  for (int signo : signals) EXPECT_EQ(Disposition(signo), SIG_DFL) << signo;
}

/// A wait in fcntl for a lock another process holds, as the door's lock wait makes it.
int WaitForLockOn(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLKW, &lock) == 0 ? 0 : errno;
}

// A sleep in the kernel that the watch's own signals would restart is cut
// short all the same: by a signal it takes (sent while the sleep runs, or
// already noted before it), or by its bound; each time the lock is not taken.
TEST(SignalWatch, CutsASleepInTheKernelShortOnASignalOrItsBound) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/Lorvo.Win";
  testing_support::WriteFile(path, "");
  testing_support::LockHolder holder(path);
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  testing_support::TestBbs bbs;
  EXPECT_EQ(RunInterruptibly([&] { return WaitForLockOn(fd); }, 0.05), EAGAIN);  // no watch yet: no sleep
  std::string error;
  std::unique_ptr<SignalWatch> watch_made = SignalWatch::Watch(bbs.machine, error);
  ASSERT_TRUE(watch_made) << error;
  SignalWatch& watch = *watch_made;
  for (int signo : {SIGHUP, SIGTERM, SIGWINCH}) {
    SCOPED_TRACE(signo);
    std::thread sender([signo] {
      // Signals for the process reach the test's own thread, as the door's one thread.
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(getpid(), signo);
    });
    // A resize only wakes the door: the sleep runs to its bound.
    EXPECT_EQ(RunInterruptibly([&] { return WaitForLockOn(fd); }, signo == SIGWINCH ? 0.3 : 60), EINTR);
    sender.join();
    watch.Drain();
  }
  EXPECT_TRUE(watch.hung_up());
  EXPECT_TRUE(bbs.machine.shutdown_requested());
  kill(getpid(), SIGINT);  // noted before the sleep: it is not begun
  bool called = false;
  EXPECT_EQ(RunInterruptibly([&] { called = true; return 0; }, 60), EINTR);
  EXPECT_FALSE(called);
  close(fd);
}

}  // namespace
}  // namespace host
