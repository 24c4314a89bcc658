#include "host/signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "pc/machine.h"

namespace host {

namespace {

// The self-pipe the handlers write to, and the timer that cuts a sleep in
// the kernel short (with whether one is running). Process-wide by nature, as
// signals are.
int g_pipe[2] = {-1, -1};
timer_t g_call_timer{};
bool g_call_timer_made = false;
volatile sig_atomic_t g_in_call = 0;

/// How soon, and how often after, the timer fires once a signal came during
/// a sleep in the kernel: again and again, so that a signal that came just
/// before the sleep began still cuts it short.
constexpr long kNudgeNs = 1000000;

/// Starts the call timer at `first_ns`, repeating every `every_ns` (0: once);
/// 0 and 0 stop it. Safe in a signal handler.
void SetCallTimer(long long first_ns, long every_ns) {
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(first_ns / 1000000000);
  spec.it_value.tv_nsec = static_cast<long>(first_ns % 1000000000);
  spec.it_interval.tv_nsec = every_ns;
  timer_settime(g_call_timer, 0, &spec, nullptr);
}

void NoteSignal(int signo) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signo);
  if (g_pipe[1] >= 0) {
    ssize_t rc = write(g_pipe[1], &byte, 1);
    (void)rc;
  }
  if (g_in_call && signo != SIGWINCH) SetCallTimer(kNudgeNs, kNudgeNs);
  errno = saved;
}

/// SIGALRM only cuts a sleep in the kernel short.
void CutCallShort(int) {}

constexpr int kNoted[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGWINCH};
constexpr int kWatched[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGWINCH, SIGPIPE, SIGXFSZ, SIGALRM};
// The dispositions found before the watch, put back when it goes.
struct sigaction g_saved[std::size(kWatched)];

/// The cause of an orderly end a signal asked for.
const char* EndCause(int signo) {
  switch (signo) {
    case SIGTERM: return "signal SIGTERM";
    case SIGINT: return "signal SIGINT";
    case SIGQUIT: return "signal SIGQUIT";
    default: return "signal";
  }
}

void Install(int signo, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(signo, &sa, nullptr);
}

/// True when a signal is noted in the pipe and not yet taken.
bool SignalWaiting() {
  pollfd p{g_pipe[0], POLLIN, 0};
  return poll(&p, 1, 0) != 0;  // an interrupted look counts as one
}

}  // namespace

int RunInterruptibly(const std::function<int()>& call, double seconds) {
  if (!g_call_timer_made || g_pipe[0] < 0) return EAGAIN;
  g_in_call = 1;
  const double ns = seconds > 0 ? std::min(seconds, 86400.0) * 1e9 : 0;
  SetCallTimer(std::max(1LL, static_cast<long long>(ns)), 0);
  const int result = SignalWaiting() ? EINTR : call();
  g_in_call = 0;
  SetCallTimer(0, 0);
  return result;
}

std::unique_ptr<SignalWatch> SignalWatch::Watch(pc::Machine& machine, std::string& error) {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot watch for signals: ") + std::strerror(errno);
    g_pipe[0] = g_pipe[1] = -1;
    return nullptr;
  }
  return std::unique_ptr<SignalWatch>(new SignalWatch(machine));
}

SignalWatch::SignalWatch(pc::Machine& machine) : machine_(machine) {
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], nullptr, &g_saved[i]);
  for (int signo : kNoted) Install(signo, NoteSignal);
  // Not restarted: its one task is to end a sleep in the kernel.
  Install(SIGALRM, CutCallShort, 0);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  g_call_timer_made = timer_create(CLOCK_MONOTONIC, &event, &g_call_timer) == 0;
  // A caller gone from a socket or pipe must show as a lost carrier, not kill the door.
  Install(SIGPIPE, SIG_IGN);
  // A file grown past the host's size limit must fail its write, not kill the door.
  Install(SIGXFSZ, SIG_IGN);
}

SignalWatch::~SignalWatch() {
  if (g_call_timer_made) timer_delete(g_call_timer);
  g_call_timer_made = false;
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &g_saved[i], nullptr);
  // No handler writes to the pipe now. Its descriptors go back with the
  // watch: a start refused for want of descriptors needs one for its message.
  for (int& fd : g_pipe) {
    close(fd);
    fd = -1;
  }
}

int SignalWatch::wake_fd() const { return g_pipe[0]; }

void SignalWatch::Drain() {
  if (g_pipe[0] < 0) return;
  unsigned char buf[64];
  for (;;) {
    ssize_t n = read(g_pipe[0], buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == SIGHUP)
        HangUpLines();
      else if (buf[i] != SIGWINCH)
        RequestEnd(EndCause(buf[i]));
    }
  }
  std::optional<double> left = GraceLeft();
  if (left && *left <= 0) HangUpLines();
}

bool SignalWatch::DrainEndsCall() {
  Drain();
  return machine_.shutdown_requested() || hung_up_;
}

void SignalWatch::RequestEnd(const std::string& cause) {
  if (!shutdown_at_) {
    shutdown_at_ = Clock::now();
    end_cause_ = cause;
  }
  machine_.RequestShutdown();
}

void SignalWatch::HangUpLines() {
  if (hung_up_) return;
  hung_up_ = true;
  machine_.NoteHangUp();
  for (auto& listener : hangup_listeners_) listener();
}

std::optional<double> SignalWatch::GraceLeft() const {
  if (!shutdown_at_ || hung_up_) return std::nullopt;
  std::chrono::duration<double> since = Clock::now() - *shutdown_at_;
  return kShutdownGraceSeconds - since.count();
}

void SignalWatch::Pump() { Drain(); }

double SignalWatch::PrepareWait(std::vector<pollfd>& fds) {
  if (g_pipe[0] >= 0) fds.push_back(pollfd{g_pipe[0], POLLIN, 0});
  std::optional<double> left = GraceLeft();
  return left ? std::max(0.0, *left) : kNoDeadline;
}

void SignalWatch::FinishWait(const std::vector<pollfd>&) { Drain(); }

}  // namespace host
