// Output of the whole caller path: ShowText through the serial driver and the
// virtual 16550 into a real socket or pty, on the host clock, with a reader
// on the far end, beside its floor: `cat` writing a file of the same lines
// into the same kind of descriptor for the same reader.
//
// - Throughput (BM_ShowText*, BM_Cat*): the reader drains as fast as it can;
//   the figure is CPU seconds per megabyte the reader got, the door's thread
//   against cat's whole process (user and system time), each also apart.
// - Streaming (BM_*Paced*): the reader takes 11,520 bytes a second, as a
//   caller at 115,200 bit/s does; the figure is the share of a core the writer
//   uses while the stream is steady (after the kernel's and the door's
//   buffers have filled), over the same window for both.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "door/door.h"
#include "host/fd_line.h"
#include "host/host_waiter.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "remote_call.h"
#include "serial/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

/// What the door and the reference write: one 78-character line, as ShowText shows it.
std::string Text() {
  std::string text(78, 'x');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('A' + i % 26);
  return text;
}

constexpr double kCallerBytesPerSecond = 11520;  // 115,200 bit/s, ten bits a byte
constexpr double kPacedWarmUpSeconds = 3;        // the buffers fill before the window opens
constexpr double kPacedWindowSeconds = 5;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double Seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; }

/// User and system time apart: what the code costs and what the kernel's
/// writes, reads and polls cost.
struct UserAndSystem {
  double user = 0, system = 0;
  UserAndSystem operator-(const UserAndSystem& from) const { return {user - from.user, system - from.system}; }
};

UserAndSystem ThreadUserAndSystem() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {Seconds(usage.ru_utime), Seconds(usage.ru_stime)};
}

/// The counters of a throughput run: CPU seconds per megabyte the reader got,
/// in all and apart.
void ReportPerMegabyte(benchmark::State& state, uint64_t received, double cpu, const UserAndSystem& split) {
  double megabytes = static_cast<double>(received) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(received));
  state.counters["cpu_s_per_MB"] = cpu / megabytes;
  state.counters["user_s_per_MB"] = split.user / megabytes;
  state.counters["sys_s_per_MB"] = split.system / megabytes;
}

/// CPU seconds a process has used so far (from its schedstat).
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

/// Times the calling thread gave up the CPU of its own accord: its wake-ups.
double ThreadWakeUps() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_nvcsw);
}

double ProcessWakeUps(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  double value = 0;
  while (in >> key) {
    if (key == "voluntary_ctxt_switches:") {
      in >> value;
      break;
    }
  }
  return value;
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// Two connected descriptors: the writer's end and the reader's.
struct Wire {
  int writer = -1, reader = -1;
  ~Wire() {
    if (writer >= 0) close(writer);
    if (reader >= 0) close(reader);
  }
};

bool OpenWire(Wire& wire, bool pty) {
  if (!pty) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    wire.writer = fds[0];
    wire.reader = fds[1];
    return true;
  }
  // The caller on the master side, the door on the slave side, as a BBS
  // hands a native door its caller; both raw, so every byte goes as it is.
  wire.reader = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (wire.reader < 0 || grantpt(wire.reader) != 0 || unlockpt(wire.reader) != 0) return false;
  wire.writer = open(ptsname(wire.reader), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (wire.writer < 0) return false;
  termios raw{};
  tcgetattr(wire.writer, &raw);
  cfmakeraw(&raw);
  tcsetattr(wire.writer, TCSANOW, &raw);
  return true;
}

/// The caller's side: reads everything that comes, as fast as it can or at
/// the line's pace, until told to stop or the writer is gone.
class Reader {
 public:
  Reader(int fd, bool paced) : fd_(fd), paced_(paced), thread_([this] { Run(); }) {}
  ~Reader() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  uint64_t bytes() const { return bytes_; }

 private:
  void Run() {
    char buf[65536];
    auto start = Clock::now();
    while (!stop_) {
      size_t want = sizeof buf;
      if (paced_) {
        // Ten looks a second is what a terminal's reads come to on a slow line.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        double allowed = kCallerBytesPerSecond * Since(start) - static_cast<double>(bytes_);
        if (allowed < 1) continue;
        want = std::min(want, static_cast<size_t>(allowed));
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(fd_, buf, want);
      if (n <= 0) return;
      bytes_ += static_cast<uint64_t>(n);
    }
  }

  int fd_;
  bool paced_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> bytes_{0};
  std::thread thread_;
};

/// A door on the host clock with a caller on COM1 on the writer's end.
struct DoorOnAWire {
  DoorOnAWire(int fd, bool telnet)
      : waiter(clock),
        machine(clock, waiter, "/tmp"),
        line(fd, fd, false, host::LineOptions{telnet}),
        driver((machine.InstallUart(1, line), machine.AddHostPart(line), machine)),
        door(machine, driver, "DOORCONF.CFG") {
    bench::StartRemoteCall(door, clock);
  }
  ~DoorOnAWire() { machine.Shutdown(); }
  pc::HostClock clock;
  host::HostWaiter waiter;
  pc::Machine machine;
  host::FdLine line;
  serial::Driver driver;
  door::Door door;
};

void ShowTextThroughput(benchmark::State& state, bool pty, bool telnet) {
  std::signal(SIGPIPE, SIG_IGN);
  Wire wire;
  if (!OpenWire(wire, pty)) return state.SkipWithError("cannot open the line");
  Reader reader(wire.reader, false);
  uint64_t received = 0;
  double cpu = 0;
  UserAndSystem split;
  {
    DoorOnAWire d(wire.writer, telnet);
    std::string text = Text();
    uint64_t start_bytes = reader.bytes();
    double cpu_start = ThreadCpuSeconds();
    UserAndSystem split_start = ThreadUserAndSystem();
    for (auto _ : state) d.door.Show(text, 0, 1, 11);
    d.machine.Shutdown();  // what the line still holds goes out
    cpu = ThreadCpuSeconds() - cpu_start;
    split = ThreadUserAndSystem() - split_start;
    // The last bytes reach the reader a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    received = reader.bytes() - start_bytes;
  }
  reader.Stop();
  ReportPerMegabyte(state, received, cpu, split);
}

/// A file of the same lines as the door shows, CR LF and colour included.
std::string ScratchFileOfLines(size_t bytes) {
  char path[] = "/tmp/lorvo-bench-XXXXXX";
  int file = mkstemp(path);
  if (file < 0) return "";
  std::string line = "\x1B[0;1;36m" + Text() + "\r\n";
  std::string chunk;
  for (int i = 0; i < 1000; ++i) chunk += line;
  for (size_t written = 0; written < bytes;) written += static_cast<size_t>(write(file, chunk.data(), chunk.size()));
  close(file);
  return path;
}

pid_t StartCat(const std::string& path, int out_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  char cat[] = "cat";
  std::string file = path;
  char* argv[] = {cat, file.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/// cat of a scratch file into a fresh line, with the same reader on its far end.
struct CatOnAWire {
  CatOnAWire(const std::string& path, bool pty, bool paced) {
    if (!OpenWire(wire, pty)) return;
    reader = std::make_unique<Reader>(wire.reader, paced);
    pid = StartCat(path, wire.writer);
  }
  Wire wire;
  std::unique_ptr<Reader> reader;
  pid_t pid = -1;
};

/// The floor: cat of a 64 MB file of the same lines into the same kind of
/// descriptor, drained by the same reader; one iteration is one whole cat.
void CatThroughput(benchmark::State& state, bool pty) {
  std::signal(SIGPIPE, SIG_IGN);
  std::string path = ScratchFileOfLines(64u << 20);
  struct stat file {};
  if (path.empty() || stat(path.c_str(), &file) != 0) return state.SkipWithError("cannot make a scratch file");
  uint64_t received = 0;
  double cpu = 0;
  UserAndSystem split;
  for (auto _ : state) {
    CatOnAWire cat(path, pty, false);
    if (cat.pid < 0) return state.SkipWithError("cannot start cat on a line");
    close(cat.wire.writer);  // a socket's reader sees the end when cat is done
    cat.wire.writer = -1;
    int status = 0;
    rusage usage{};
    wait4(cat.pid, &status, 0, &usage);
    split.user += Seconds(usage.ru_utime);
    split.system += Seconds(usage.ru_stime);
    cpu = split.user + split.system;
    // A pty's reader sees no end of file while the slave is open somewhere: wait for the bytes.
    auto whole = static_cast<uint64_t>(file.st_size);
    for (auto until = Clock::now() + std::chrono::seconds(10); cat.reader->bytes() < whole && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cat.reader->Stop();
    received += cat.reader->bytes();
  }
  unlink(path.c_str());
  ReportPerMegabyte(state, received, cpu, split);
}

/// A writer's CPU share (per cent of a core) and wake-ups a second over the
/// paced window; `cpu` and `wake_ups` read its totals, `step` writes on.
struct Window {
  double core_pct = 0, wake_ups_per_s = 0;
};
template <typename Cpu, typename WakeUps>
Window MeasureWindow(Cpu cpu, WakeUps wake_ups, const std::function<void()>& step) {
  auto start = Clock::now();
  double cpu_open = -1, wake_ups_open = 0, opened = 0;
  for (;;) {
    step();
    double t = Since(start);
    if (cpu_open < 0 && t >= kPacedWarmUpSeconds) {
      cpu_open = cpu();
      wake_ups_open = wake_ups();
      opened = t;
    }
    if (t >= kPacedWarmUpSeconds + kPacedWindowSeconds)
      return Window{100.0 * (cpu() - cpu_open) / (t - opened), (wake_ups() - wake_ups_open) / (t - opened)};
  }
}

void Report(benchmark::State& state, const Window& window) {
  state.counters["core_pct"] = window.core_pct;
  state.counters["wake_ups_per_s"] = window.wake_ups_per_s;
}

void ShowTextPaced(benchmark::State& state, bool pty) {
  std::signal(SIGPIPE, SIG_IGN);
  for (auto _ : state) {
    Wire wire;
    if (!OpenWire(wire, pty)) return state.SkipWithError("cannot open the line");
    Reader reader(wire.reader, true);
    DoorOnAWire d(wire.writer, false);
    std::string text = Text();
    Report(state, MeasureWindow(ThreadCpuSeconds, ThreadWakeUps, [&] { d.door.Show(text, 0, 1, 11); }));
    d.machine.Shutdown();
    reader.Stop();
  }
}

void CatPaced(benchmark::State& state, bool pty) {
  std::signal(SIGPIPE, SIG_IGN);
  // More than the window takes, so cat is still writing when it closes.
  std::string path = ScratchFileOfLines(static_cast<size_t>(kCallerBytesPerSecond * 20));
  if (path.empty()) return state.SkipWithError("cannot make a scratch file");
  for (auto _ : state) {
    CatOnAWire cat(path, pty, true);
    if (cat.pid < 0) return state.SkipWithError("cannot start cat on a line");
    pid_t pid = cat.pid;
    Report(state, MeasureWindow([pid] { return ProcessCpuSeconds(pid); }, [pid] { return ProcessWakeUps(pid); },
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    cat.reader->Stop();
  }
  unlink(path.c_str());
}

void BM_ShowTextRaw(benchmark::State& state) { ShowTextThroughput(state, false, false); }
void BM_ShowTextTelnet(benchmark::State& state) { ShowTextThroughput(state, false, true); }
void BM_ShowTextPty(benchmark::State& state) { ShowTextThroughput(state, true, false); }
void BM_CatIntoASocket(benchmark::State& state) { CatThroughput(state, false); }
void BM_CatIntoAPty(benchmark::State& state) { CatThroughput(state, true); }
void BM_ShowTextPacedPty(benchmark::State& state) { ShowTextPaced(state, true); }
void BM_CatPacedPty(benchmark::State& state) { CatPaced(state, true); }

BENCHMARK(BM_CatIntoASocket)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatIntoAPty)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTextRaw)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ShowTextTelnet)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ShowTextPty)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ShowTextPacedPty)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CatPacedPty)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
