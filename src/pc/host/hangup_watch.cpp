/*
 * Blocks two signals and reads them from a descriptor that joins the host's poll set.
 * PrepareWait() adds it and notes its index; FinishWait() checks that entry and calls Take(),
 * which hangs up the watched lines. Restore() undoes the setup and may run twice.
 */
#include "pc/host/hangup_watch.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include "pc/host/line_endpoint.h"

namespace host {

namespace {
sigset_t HangupSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}
}  // namespace

HangupWatch::HangupWatch() {
  sigset_t set = HangupSignals();
  if (sigprocmask(SIG_BLOCK, &set, &old_mask_) != 0) return;
  blocked_ = true;
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

HangupWatch::~HangupWatch() { Restore(); }

void HangupWatch::Restore() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (blocked_) sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  blocked_ = false;
}

void HangupWatch::Take() {
  if (fd_ < 0) return;
  signalfd_siginfo info{};
  while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    bool any_in_use = false;
    for (LineEndpoint* line : lines_) {
      if (line->in_use()) any_in_use = true;
      line->HangUp();
    }
    // Once a signal has been taken, later ones are not raised again here.
    if (!any_in_use && !fired_) {
      // Nobody on the line to end the visit for: the signal does what it
      // would have done without us.
      fired_ = true;
      int signal = static_cast<int>(info.ssi_signo);
      // Restore() has to come first: with the signal still blocked, raise() would only leave it
      // pending. It also closes fd_, so the loop cannot go on.
      Restore();
      raise(signal);
      return;
    }
    fired_ = true;
  }
}

void HangupWatch::Pump() {}

double HangupWatch::PrepareWait(std::vector<pollfd>& fds) {
  poll_index_ = -1;
  if (fd_ >= 0) {
    poll_index_ = static_cast<int>(fds.size());
    fds.push_back(pollfd{fd_, POLLIN, 0});
  }
  return kNoDeadline;
}

void HangupWatch::FinishWait(const std::vector<pollfd>& fds) {
  if (poll_index_ >= 0 && poll_index_ < static_cast<int>(fds.size()) &&
      (fds[static_cast<size_t>(poll_index_)].revents & POLLIN))
    Take();
  poll_index_ = -1;
}

void HangupWatch::Shutdown() { Restore(); }

}  // namespace host
