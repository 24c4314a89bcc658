// Output throughput of the whole caller path: ShowText through the serial
// driver and the virtual 16550 into a real socket, on the host clock, with a
// reader draining the far end as a fast caller would. Reports bytes per
// second and the door thread's CPU seconds per megabyte, and what share of a
// core a 115,200 bit/s line would cost at that rate. The reference is `cat`
// writing a file of the same lines into the same kind of socket, drained by
// the same reader.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

#include "door/door.h"
#include "pc/clock.h"
#include "host/fd_line.h"
#include "host/host_waiter.h"
#include "pc/machine.h"
#include "remote_call.h"
#include "serial/driver.h"

namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void ShowTextToASocket(benchmark::State& state, bool telnet) {
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  std::atomic<bool> done{false};
  std::atomic<uint64_t> drained{0};
  std::thread reader([&] {
    char buf[65536];
    while (!done) {
      ssize_t n = read(fds[1], buf, sizeof buf);
      if (n <= 0) break;
      drained += static_cast<uint64_t>(n);
    }
  });

  pc::HostClock clock;
  host::HostWaiter waiter(clock);
  pc::Machine machine(clock, waiter, "/tmp");
  host::FdLine line(fds[0], fds[0], true, host::LineOptions{telnet});
  machine.InstallUart(1, line);
  machine.AddHostPart(line);
  serial::Driver driver(machine);
  door::Door door(machine, driver, "DOORCONF.CFG");
  bench::StartRemoteCall(door, clock);

  std::string text(78, 'x');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('A' + i % 26);
  uint64_t sent = 0;
  uint64_t runs_start = driver.service_runs();
  double cpu_start = ThreadCpuSeconds();
  for (auto _ : state) {
    door.Show(text, 0, 1, 11);
    sent += text.size() + 2 + 9;  // the text, CR LF and the colour sequence
  }
  door.machine().Idle();  // what the line still holds goes out
  double cpu = ThreadCpuSeconds() - cpu_start;
  state.SetBytesProcessed(static_cast<int64_t>(sent));
  double megabytes = static_cast<double>(sent) / 1e6;
  state.counters["cpu_s_per_MB"] = cpu / megabytes;
  state.counters["core_pct_at_115200"] = 100.0 * (cpu / megabytes) * 11520.0 / 1e6;
  // The driver's service runs per byte sent: the work done, beside its cost.
  state.counters["driver_runs_per_byte"] =
      static_cast<double>(driver.service_runs() - runs_start) / static_cast<double>(sent);

  machine.Shutdown();
  done = true;
  shutdown(fds[1], SHUT_RDWR);
  reader.join();
  close(fds[1]);
}

/// The reference: cat of a file of the same 78-character lines into a
/// socketpair, the far end drained as above; one iteration is one whole cat.
void BM_CatIntoASocket(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  char path[] = "/tmp/lorvo-bench-XXXXXX";
  int file = mkstemp(path);
  if (file < 0) {
    state.SkipWithError("cannot make a scratch file");
    return;
  }
  std::string line(78, 'x');
  line += "\r\n";
  std::string chunk;
  for (int i = 0; i < 1000; ++i) chunk += line;
  const size_t kFileBytes = 64u << 20;
  size_t written = 0;
  while (written < kFileBytes) written += static_cast<size_t>(write(file, chunk.data(), chunk.size()));
  close(file);

  uint64_t sent = 0;
  for (auto _ : state) {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    uint64_t drained = 0;
    std::thread reader([&] {
      char buf[65536];
      for (;;) {
        ssize_t n = read(fds[1], buf, sizeof buf);
        if (n <= 0) break;
        drained += static_cast<uint64_t>(n);
      }
    });
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 1);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char cat[] = "cat";
    char* argv[] = {cat, path, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0) state.SkipWithError("cannot start cat");
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);  // the far end sees end of file when cat is done
    if (pid > 0) waitpid(pid, nullptr, 0);
    reader.join();
    close(fds[1]);
    sent += drained;
  }
  unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(sent));
}
BENCHMARK(BM_CatIntoASocket)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShowTextRaw(benchmark::State& state) { ShowTextToASocket(state, false); }
void BM_ShowTextTelnet(benchmark::State& state) { ShowTextToASocket(state, true); }
BENCHMARK(BM_ShowTextRaw)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ShowTextTelnet)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
