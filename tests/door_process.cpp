#include "door_process.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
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
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <atomic>

namespace testing_support {

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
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
  std::vector<std::pair<std::string, std::string>> settings = {{"LORVO_LOCAL", options.local}};
  if (!options.com1.empty()) settings.emplace_back("LORVO_COM1", options.com1);
  settings.insert(settings.end(), options.env.begin(), options.env.end());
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
    for (int signo : {SIGPIPE, SIGHUP, SIGTERM, SIGINT}) sigaction(signo, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.file_size_limit >= 0) setrlimit(RLIMIT_FSIZE, &limit);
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

bool StreamPair(int fds[2], int buffer) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
  if (buffer > 0) {
    for (int i = 0; i < 2; ++i) {
      setsockopt(fds[i], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
      setsockopt(fds[i], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
  }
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

ListenAddress FreeListenAddress() {
  // The port lies below the kernel's ephemeral range, so that no connect()
  // made while the door starts can take it (a connect to a port nobody
  // listens on yet may even meet itself there).
  std::random_device random;
  for (;;) {
    ListenAddress address;
    address.host = "127." + std::to_string(random() % 250 + 1) + "." + std::to_string(random() % 250 + 1) + "." +
                   std::to_string(random() % 250 + 1);
    address.port = static_cast<int>(20000 + random() % 12000);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = LoopbackAddress(address.host, address.port);
    bool free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    if (free) return address;
  }
}

int ConnectTo(const ListenAddress& address) {
  double end = NowSeconds() + 10;
  while (NowSeconds() < end) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = LoopbackAddress(address.host, address.port);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    usleep(20000);
  }
  return -1;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string EasyQuestions() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 200; ++n) {
    std::string k = std::to_string(n);
    lines.insert(lines.end(), {k, "What is the answer to question " + k + "?", "1) Right " + k + "    2) Wrong",
                               "3) Wrong    4) Wrong", "Right " + k, n == 200 ? "2" : "1"});
  }
  return CrLf(lines);
}

std::string BulletinBytes(const std::string& name, double score, const std::string& date) {
  std::string bytes = name.substr(0, 25);
  bytes.resize(25, ' ');
  char score_bytes[8];
  std::memcpy(score_bytes, &score, 8);  // little-endian on the hosts we build for
  bytes.append(score_bytes, 8);
  std::string d = date.substr(0, 10);
  d.resize(10, ' ');
  return bytes + d;
}

std::string PlayerFileBytes(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) {
    std::string record(128, '\0');
    record[0] = static_cast<char>(text.size() & 0xFF);
    record[1] = static_cast<char>(text.size() >> 8);
    record.replace(2, text.size(), text);
    bytes += record;
  }
  return bytes;
}

namespace {
std::string DateOf(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
  return buf;
}
}  // namespace

std::string MaskRecentDates(std::string bytes) {
  std::time_t now = std::time(nullptr);
  for (const std::string& date : {DateOf(now), DateOf(now - 24 * 3600)}) {
    for (size_t at = bytes.find(date); at != std::string::npos; at = bytes.find(date, at + 1))
      bytes.replace(at, date.size(), "<today>   ");
  }
  return bytes;
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
  return buf;
}

namespace {

/// A PCBoard 14 record for a caller on COM1 at 38400 with 45 minutes.
std::string Pcboard14Record(const std::string& caller) {
  std::string record = ReadFile(SourcePath("examples/pcboard14/PCBOARD.SYS"));
  record.replace(13, 5, "38400");
  record.replace(18, 5, "38400");
  std::string name = caller.substr(0, 25);
  name.resize(25, ' ');
  record.replace(84, 25, name);
  record[125] = '1';
  return record;
}

}  // namespace

Board::Board(const std::string& caller, Drop drop) {
  drop_name = drop == Drop::kDoorSys ? "DOOR.SYS" : "PCBOARD.SYS";
  Write("DOORCONF.CFG", CrLf({drop_name, "TEST BBS", "SAM", "SYSOP"}));
  if (drop == Drop::kDoorSys) {
    drop_before = CrLf({"COM1:", "38400", "8", "1", "N", "Y", "N", "0", "0", caller, "Springfield, IL",
                        "217 555-0100", "217 555-0101", "SECRET", "100", "12", "11-29-2026", "9999", "60", "GR",
                        "24", "N", "1", "1", "12-31-2099", "7", "Z", "0", "0", "1000"});
  } else {
    drop_before = Pcboard14Record(caller);
  }
  Write(drop_name, drop_before);
  Write("LORVO.DAT", EasyQuestions());
}

Call::Call(const Board& board, LineKind kind, int buffer, DoorOptions options) {
  if (kind == LineKind::kTelnet) {
    ListenAddress address = FreeListenAddress();
    options.com1 = address.Setting();
    door = std::make_unique<DoorProcess>(board.path(), options);
    caller = std::make_unique<Caller>(ConnectTo(address));
    return;
  }
  int fds[2] = {-1, -1};
  if (kind == LineKind::kPty) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&fds[1], &fds[0], nullptr, nullptr, &size) != 0) return;
  } else if (!StreamPair(fds, buffer)) {
    return;
  }
  options.com1 = "stdio";
  options.stdio = fds[0];
  door = std::make_unique<DoorProcess>(board.path(), options);
  close(fds[0]);
  caller = std::make_unique<Caller>(fds[1]);
}

void PlayToTheEnd(Caller& c, bool new_player) {
  if (new_player) {
    ASSERT_TRUE(c.WaitFor("We Will Create A Player Data File For You!"));
  }
  ASSERT_TRUE(c.WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(c.Send("\r"));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(c.Send("1\r"));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(c.Send("5\r"));
  ASSERT_TRUE(c.WaitFor("Press Enter To Exit"));
  ASSERT_TRUE(c.Send("\r"));
  c.ReadToEnd(10);
}

Seed SeedReturningPlayer(const Board& board, int extra) {
  Seed seed;
  seed.player = PlayerFileBytes({"JANE CALLER", kLongAgo, " 120"});
  seed.bulletin = BulletinBytes("OTHER ONE", 50, kLongAgo) + BulletinBytes("JANE CALLER", 120, kLongAgo);
  for (int i = 0; i < extra; ++i) seed.bulletin += BulletinBytes("PLAYER " + std::to_string(i), i, kLongAgo);
  board.Write(kPlayerFile, seed.player);
  board.Write(kBulletin, seed.bulletin);
  return seed;
}

std::string Board::DropFileLine(int number) const {
  std::vector<std::string> lines = TextLines(Read(drop_name));
  return number >= 1 && static_cast<size_t>(number) <= lines.size() ? lines[static_cast<size_t>(number - 1)] : "";
}

std::map<std::string, std::string> Board::GameFiles() const {
  std::map<std::string, std::string> files;
  if (DIR* d = opendir(dir.path().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || name == drop_name) continue;
      files[name] = Read(name);
    }
    closedir(d);
  }
  return files;
}

}  // namespace testing_support

namespace testing_support {

struct PtyConsole::Reader {
  explicit Reader(int fd) : thread([this, fd] { Run(fd); }) {}
  ~Reader() {
    stop = true;
    thread.join();
  }
  void Run(int fd) {
    char buf[65536];
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        output.append(buf, static_cast<size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        usleep(20000);  // nobody on the other side just now
      }
    }
  }
  mutable std::mutex mutex;
  std::string output;
  std::atomic<bool> stop{false};
  std::thread thread;
};

PtyConsole::PtyConsole() {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, &size) != 0) return;
  device_ = name;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  reader_ = std::make_unique<Reader>(master_);
}

PtyConsole::~PtyConsole() {
  reader_.reset();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

std::vector<std::pair<std::string, std::string>> PtyConsole::Environment() {
  return {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
}

void PtyConsole::Type(const std::string& keys) const {
  if (master_ >= 0 && write(master_, keys.data(), keys.size()) < 0) {
  }
}

std::string PtyConsole::Output() const {
  if (!reader_) return {};
  std::lock_guard<std::mutex> lock(reader_->mutex);
  return reader_->output;
}

bool PtyConsole::WaitFor(const std::string& text, double seconds, size_t from) const {
  double end = NowSeconds() + seconds;
  while (NowSeconds() < end) {
    std::string out = Output();
    if (out.size() > from && out.find(text, from) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

}  // namespace testing_support
