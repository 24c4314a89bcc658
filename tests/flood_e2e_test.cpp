// A caller who floods the line: the built door's memory stays bounded
// however much he sends, and the door still answers afterwards.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "built_door.h"

namespace {

using testing_support::Board;
using testing_support::Call;
using testing_support::LineKind;
using testing_support::NowSeconds;

/// Bytes the flood sends; LORVO_FLOOD_MB sets another size (the figures in
/// the report were taken with 50).
size_t FloodBytes() {
  const char* mb = std::getenv("LORVO_FLOOD_MB");
  return (mb && *mb ? std::strtoul(mb, nullptr, 10) : 8) * 1024 * 1024;
}

/// Sends `total` bytes of `c` as fast as the door takes them, reading all it
/// sends back (the echo), so that the door is never held up by its own output.
/// Returns the bytes the caller got back.
size_t Flood(int fd, size_t total, char c, double seconds) {
  std::string chunk(65536, c);
  size_t sent = 0, received = 0;
  char buf[65536];
  double end = NowSeconds() + seconds;
  while (sent < total && NowSeconds() < end) {
    pollfd p{fd, static_cast<short>(POLLIN | POLLOUT), 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLIN) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      received += static_cast<size_t>(n);
    }
    if (p.revents & POLLOUT) {
      ssize_t n = write(fd, chunk.data(), std::min(chunk.size(), total - sent));
      if (n < 0 && errno != EAGAIN) break;
      if (n > 0) sent += static_cast<size_t>(n);
    }
  }
  return received;
}

TEST(Flood, MegabytesFromTheCallerLeaveTheDoorsMemoryAsItWas) {
  if (testing_support::UnderEmulator()) GTEST_SKIP() << "under an emulator the memory and the speed are the emulator's";
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  testing_support::DoorOptions options;
  // Under AddressSanitizer freed memory is held back for a while; the bound
  // is on the door's own memory, not on that.
  options.env = {{"ASAN_OPTIONS", "quarantine_size_mb=0"}};
  // The flood's bytes pass the answer's room and restart no inactivity
  // count: the door's 300 seconds must outlast the flood (a minute, say,
  // under the sanitizers on a small machine).
  options.clock_rate = 4;
  Call call(board, LineKind::kSocket, 0, options);
  ASSERT_TRUE(call.door && call.caller);
  ASSERT_TRUE(call.caller->WaitFor("Press Enter To Start Playing"));
  usleep(200000);
  long before_kb = call.door->PeakRssKb();
  ASSERT_GT(before_kb, 0);

  size_t total = FloodBytes();
  double start = NowSeconds();
  size_t echoed = Flood(call.caller->fd(), total, 'x', 240);
  double took = NowSeconds() - start;
  long after_kb = call.door->PeakRssKb();
  std::printf("[ measure  ] flood of %zu MB at a prompt in %.1f s (%zu bytes back): peak RSS %ld kB before, %ld kB after\n",
              total >> 20, took, echoed, before_kb, after_kb);
  ASSERT_FALSE(call.door->PollExit()) << call.door->Stderr();
  // A structural bound, not a measurement: the flood is not kept.
  EXPECT_LT(after_kb - before_kb, 4096);

  // The door still plays: Enter ends the answer and the visit goes on.
  ASSERT_TRUE(call.caller->Send("\r"));
  ASSERT_TRUE(call.caller->WaitFor("To Return To TEST BBS: ", 60));
  ASSERT_TRUE(call.caller->Send("5\r"));
  ASSERT_TRUE(call.caller->WaitFor("Press Enter To Exit", 30));
  ASSERT_TRUE(call.caller->Send("\r"));
  ASSERT_TRUE(call.door->WaitExitReading(*call.caller, 20));
  EXPECT_EQ(call.door->status(), 0);
}

}  // namespace
