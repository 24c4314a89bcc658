#include "host/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "pc/machine.h"

namespace host {

namespace {

// The self-pipe the handlers write to. Process-wide by nature, as signals are.
int g_pipe[2] = {-1, -1};

void NoteSignal(int signo) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signo);
  if (g_pipe[1] >= 0) {
    ssize_t rc = write(g_pipe[1], &byte, 1);
    (void)rc;
  }
  errno = saved;
}

constexpr int kNoted[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGWINCH};
constexpr int kWatched[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGWINCH, SIGPIPE, SIGXFSZ};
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

void Install(int signo, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(signo, &sa, nullptr);
}

}  // namespace

SignalWatch::SignalWatch(pc::Machine& machine) : machine_(machine) {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], nullptr, &g_saved[i]);
  for (int signo : kNoted) Install(signo, NoteSignal);
  // A caller gone from a socket or pipe must show as a lost carrier, not kill the door.
  Install(SIGPIPE, SIG_IGN);
  // A file grown past the host's size limit must fail its write, not kill the door.
  Install(SIGXFSZ, SIG_IGN);
}

SignalWatch::~SignalWatch() {
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &g_saved[i], nullptr);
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
