#pragma once
// The host's signals as the door must take them: SIGTERM, SIGINT and SIGQUIT
// ask for an orderly end of the call (a BBS shutting a node down), SIGHUP is a
// hang-up of the caller's line, SIGWINCH only wakes the machine so that the
// console follows the terminal's new size at once (and ncurses, finding it
// caught, leaves it alone). The handlers only note the signal in a pipe; the
// machine's Idle() wakes on it and acts outside the handler.
//
// Signal dispositions are process-wide, so one watch serves the process; the
// program installs it once.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/host_part.h"

namespace pc {
class Machine;
}

namespace host {

/// Runs a call that sleeps in the kernel (a wait for a file's lock) so that
/// a signal the watch takes, or `seconds` passing, cuts it short with EINTR
/// even where the signal's handler would have the kernel restart it: while
/// the call runs, a noted signal starts a timer whose own signal (SIGALRM,
/// caught without restarting) interrupts it. A signal noted before the call
/// keeps it from being made. Without a watch it makes no call and answers
/// EAGAIN at once.
int RunInterruptibly(const std::function<int()>& call, double seconds);

class SignalWatch : public pc::HostPart {
 public:
  /// Seconds an orderly end may take before the lines are hung up: a caller
  /// who reads nothing must not keep a node that is being shut down from
  /// ending (the closing lines would wait on him forever).
  static constexpr double kShutdownGraceSeconds = 3;

  /// The watch, or null with `error` set when its pipe cannot be made (the
  /// process has run out of descriptors): without it the handlers would note
  /// a signal nowhere, and a BBS's SIGTERM would go unheard.
  [[nodiscard]] static std::unique_ptr<SignalWatch> Watch(pc::Machine& machine, std::string& error);
  ~SignalWatch() override;
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  /// Called on a hang-up (SIGHUP); the line endpoints drop their carrier.
  void OnHangup(std::function<void()> listener) { hangup_listeners_.push_back(std::move(listener)); }
  bool hung_up() const { return hung_up_; }

  void Pump() override;
  double PrepareWait(std::vector<pollfd>& fds) override;
  void FinishWait(const std::vector<pollfd>& fds) override;

  /// Asks for the orderly end, as SIGTERM does; `cause` names what asked
  /// ("signal SIGTERM", "^C at the console"). The first cause is kept.
  void RequestEnd(const std::string& cause);
  /// What first asked for the orderly end; empty when nothing did.
  const std::string& end_cause() const { return end_cause_; }

  /// The descriptor that becomes readable when a signal arrived (for waits outside Idle()).
  int wake_fd() const;
  /// Takes the signals noted so far and acts on them.
  void Drain();
  /// Drain(), for a wait outside Idle(): true once a signal has asked for the
  /// end or hung up the lines (a resize only wakes).
  bool DrainEndsCall();

 private:
  explicit SignalWatch(pc::Machine& machine);
  using Clock = std::chrono::steady_clock;
  void HangUpLines();
  /// Seconds left of the shutdown's grace; nullopt when none is running.
  std::optional<double> GraceLeft() const;

  pc::Machine& machine_;
  std::optional<Clock::time_point> shutdown_at_;
  std::string end_cause_;
  std::vector<std::function<void()>> hangup_listeners_;
  bool hung_up_ = false;
};

}  // namespace host
