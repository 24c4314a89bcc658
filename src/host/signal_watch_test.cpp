#include "host/signal_watch.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "harness.h"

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
    SignalWatch watch(bbs.machine);
    EXPECT_EQ(Disposition(SIGPIPE), SIG_IGN);
    EXPECT_EQ(Disposition(SIGXFSZ), SIG_IGN);
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
      EXPECT_NE(Disposition(signo), SIG_DFL) << signo;
      EXPECT_NE(Disposition(signo), SIG_IGN) << signo;
    }
  }
  for (int signo : signals) EXPECT_EQ(Disposition(signo), SIG_DFL) << signo;
}

}  // namespace
}  // namespace host
