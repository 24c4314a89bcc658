#include "door_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace testing_support {

bool BuiltWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

namespace {

/// A setting's value in `settings` if it is there, else in the test's environment.
std::string SettingValue(const std::vector<std::pair<std::string, std::string>>& settings, const char* name) {
  for (const auto& [key, value] : settings)
    if (key == name) return value;
  const char* inherited = std::getenv(name);
  return inherited ? inherited : "";
}

void Put(std::vector<std::pair<std::string, std::string>>& settings, const char* name, std::string value) {
  for (auto& [key, old] : settings)
    if (key == name) {
      old = std::move(value);
      return;
    }
  settings.emplace_back(name, std::move(value));
}

/// The door gets the fast clock: a rate other than the real one, and libfaketime found.
bool OnFastClock(int clock_rate) { return clock_rate != kRealClock && *LORVO_FAKETIME_LIB != '\0'; }

}  // namespace

std::vector<std::pair<std::string, std::string>> DoorSettings(
    const std::vector<std::pair<std::string, std::string>>& env, int clock_rate) {
  std::vector<std::pair<std::string, std::string>> settings = env;
  if (!OnFastClock(clock_rate)) return settings;
  std::string library = LORVO_FAKETIME_LIB;
  // libfaketime speeds the clock the door reads and, alike, the timeouts of
  // its poll(): the door sleeps as long by its own clock, in a tenth of the time.
  std::string preload = SettingValue(settings, "LD_PRELOAD");
  Put(settings, "LD_PRELOAD", preload.empty() ? library : library + ":" + preload);
  Put(settings, "FAKETIME", "+0 x" + std::to_string(clock_rate));
  // A sanitized door wants its runtime first among the libraries; the
  // preloaded clock comes before it, and that is as meant.
  std::string asan = SettingValue(settings, "ASAN_OPTIONS");
  Put(settings, "ASAN_OPTIONS", (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0");
  return settings;
}

DoorProcess::DoorProcess(const std::string& dir, const DoorOptions& options) {
  int err_pipe[2] = {-1, -1};
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return;
  std::vector<std::string> argv_text = {LORVO_BINARY};
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The environment is made here: other threads of the test may hold the
  // allocator's lock at the fork, so the child calls nothing that allocates.
  std::vector<std::pair<std::string, std::string>> door_env = {{"LORVO_LOCAL", options.local}};
  if (!options.com1.empty()) door_env.emplace_back("LORVO_COM1", options.com1);
  door_env.insert(door_env.end(), options.env.begin(), options.env.end());
  std::vector<std::pair<std::string, std::string>> settings = DoorSettings(door_env, options.clock_rate);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = name == "LORVO_COM1" || name == "LORVO_COM2";
    for (const auto& setting : settings) replaced = replaced || setting.first == name;
    if (!replaced) env_text.push_back(entry);
  }
  for (const auto& [name, value] : settings) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* directory = dir.c_str();
  rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
  rlimit memory{static_cast<rlim_t>(options.memory_limit), static_cast<rlim_t>(options.memory_limit)};
  rlimit open_files{static_cast<rlim_t>(options.open_files_limit), static_cast<rlim_t>(options.open_files_limit)};
  // The fast clock's library makes a small shared-memory file as the door
  // starts, which a file size limit refuses with SIGXFSZ: a limited door on
  // the fast clock starts with SIGXFSZ ignored. The door ignores it anyway
  // (the signal watch's own test shows it), so its writes fail as they would.
  bool ignore_file_size_signal = options.file_size_limit >= 0 && OnFastClock(options.clock_rate);

  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(directory) != 0) _exit(120);
    dup2(err_pipe[1], 2);
    int null = open("/dev/null", O_RDWR);
    int io = options.stdio >= 0 ? options.stdio : null;
    dup2(io, 0);
    dup2(io, 1);
    // Nothing of the test's own (the other ends of its lines) stays open in the door.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // The door starts as a BBS starts it: default signal handling.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signo : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGXFSZ}) sigaction(signo, &defaults, nullptr);
    if (ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.file_size_limit >= 0) setrlimit(RLIMIT_FSIZE, &limit);
    if (options.memory_limit >= 0) setrlimit(RLIMIT_AS, &memory);
    if (options.open_files_limit >= 0) setrlimit(RLIMIT_NOFILE, &open_files);
    execve(LORVO_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  close(err_pipe[1]);
  stderr_fd_ = err_pipe[0];
  fcntl(stderr_fd_, F_SETFL, O_NONBLOCK);
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (stderr_fd_ >= 0) close(stderr_fd_);
}

void DoorProcess::DrainStderr() {
  if (stderr_fd_ < 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = read(stderr_fd_, buf, sizeof buf);
    if (n > 0) {
      stderr_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

bool DoorProcess::PollExit() {
  DrainStderr();
  if (exited_) return true;
  if (pid_ <= 0) return false;
  int st = 0;
  if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
  exit_time_ = NowSeconds();
  exited_ = true;
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  DrainStderr();
  return true;
}

bool DoorProcess::WaitExit(double seconds) {
  double end = NowSeconds() + seconds;
  for (;;) {
    if (PollExit()) return true;
    if (NowSeconds() >= end) return false;
    usleep(2000);
  }
}

bool DoorProcess::WaitExitReading(Caller& caller, double seconds) {
  double end = NowSeconds() + seconds;
  for (;;) {
    if (PollExit()) return true;
    if (NowSeconds() >= end) return false;
    if (!caller.ReadSome(2)) usleep(caller.closed() || caller.fd() < 0 ? 2000 : 0);
  }
}

void DoorProcess::Signal(int signo) const {
  if (pid_ > 0 && !exited_) kill(pid_, signo);
}

bool DoorProcess::WaitCatches(int signo, double seconds) const {
  double end = NowSeconds() + seconds;
  while (NowSeconds() < end && !exited_) {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signo - 1) & 1)) return true;
    usleep(10000);
  }
  return false;
}

long DoorProcess::PeakRssKb() const {
  if (exited_) return -1;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

const std::string& DoorProcess::Stderr() {
  DrainStderr();
  return stderr_;
}

Caller::~Caller() { HangUp(); }

bool Caller::WaitFor(const std::string& text, double seconds) {
  double end = NowSeconds() + seconds;
  for (;;) {
    size_t at = seen_.find(text, consumed_);
    if (at != std::string::npos) {
      consumed_ = at + text.size();
      return true;
    }
    double left = end - NowSeconds();
    if (left <= 0 || closed_) return false;
    ReadSome(static_cast<int>(left * 1000) + 1);
  }
}

bool Caller::WaitForPlain(const std::string& text, double seconds) {
  double end = NowSeconds() + seconds;
  while (WithoutColours(seen_).find(text) == std::string::npos) {
    double left = end - NowSeconds();
    if (left <= 0 || closed_) return false;
    ReadSome(static_cast<int>(left * 1000) + 1);
  }
  return true;
}

std::string CallEndLine(const std::string& stderr_text) {
  // On stderr "lorvo: node 1, NAME, ..."; in a log file "... lorvo[PID] node 1: NAME, ...".
  size_t left = stderr_text.rfind(" left: ");
  if (left == std::string::npos) return {};
  size_t start = stderr_text.rfind('\n', left);
  start = start == std::string::npos ? 0 : start + 1;
  std::string line = stderr_text.substr(start, stderr_text.find('\n', left) - start);
  size_t node = line.find("node ");
  if (node == std::string::npos) return line;
  size_t node_end = line.find_first_of(",:", node);
  if (node_end == std::string::npos) return line;
  line = "lorvo: " + line.substr(node, node_end - node) + "," + line.substr(node_end + 1);
  left = line.find(" left: ");
  size_t unit = line.rfind(" minute", left);
  size_t figure = unit == std::string::npos ? unit : line.rfind(", ", unit);
  if (figure == std::string::npos) return line;
  return line.substr(0, figure + 2) + "#" + line.substr(unit);
}

std::string WithoutColours(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && text[end] == 'm') {
        i = end;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool Caller::ReadSome(int timeout_ms) {
  if (fd_ < 0 || closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[65536];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  seen_.append(buf, static_cast<size_t>(n));
  return true;
}

bool Caller::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && fd_ >= 0) {
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return done == bytes.size();
}

void Caller::ReadToEnd(double seconds) {
  double end = NowSeconds() + seconds;
  while (!closed_ && NowSeconds() < end) ReadSome(100);
}

void Caller::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// Every descriptor of the test is made close-on-exec: a thread's tmux or
// shell started meanwhile must not keep a line or a bound port open (the door
// would never see the hang-up, or could not listen there). The door's child
// gets its line through dup2(), which clears the flag.

bool StreamPair(int fds[2], int buffer) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  if (buffer > 0) {
    for (int i = 0; i < 2; ++i) {
      setsockopt(fds[i], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
      setsockopt(fds[i], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
  }
  return true;
}

bool PtyPair(int& master, int& slave, std::string* name) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  char path[256] = {};
  if (openpty(&master, &slave, path, nullptr, &size) != 0) return false;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  if (name) *name = path;
  return true;
}

namespace {

sockaddr_in LoopbackAddress(const std::string& host, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  return a;
}

}  // namespace

bool PortFree(const ListenAddress& address) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = LoopbackAddress(address.host, address.port);
  bool free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return free;
}

// The ports lie below the kernel's ephemeral range, so that no connect()
// made while the door starts can take one (a connect to a port nobody
// listens on yet may even meet itself there).
int RandomPort(std::random_device& random) { return static_cast<int>(20000 + random() % 12000); }

ListenAddress FreeListenAddress() {
  std::random_device random;
  for (;;) {
    ListenAddress address;
    address.host = "127." + std::to_string(random() % 250 + 1) + "." + std::to_string(random() % 250 + 1) + "." +
                   std::to_string(random() % 250 + 1);
    address.port = RandomPort(random);
    if (PortFree(address)) return address;
  }
}

ListenAddress FreeAddressOn(const std::string& host) {
  std::random_device random;
  for (;;) {
    ListenAddress address{host, RandomPort(random)};
    if (PortFree(address)) return address;
  }
}

int ConnectTo(const ListenAddress& address) {
  double end = NowSeconds() + 10;
  while (NowSeconds() < end) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = LoopbackAddress(address.host, address.port);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    usleep(20000);
  }
  return -1;
}

}  // namespace testing_support
