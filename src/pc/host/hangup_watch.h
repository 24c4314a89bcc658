#pragma once
// Watches for SIGHUP and SIGTERM, the BBS's way of saying that the caller has
// gone (it kills the door a few seconds later, so the door must be out by
// then). The signals are taken through a signalfd that Idle() polls, so no
// handler runs in signal context and no global state is needed. Every line
// in use drops its carrier; the door then ends as after any hang-up. When no
// line is in use (a local visit), the signal is given back its usual effect.

#include <csignal>
#include <vector>

#include "pc/host_part.h"

namespace host {

class LineEndpoint;

class HangupWatch : public pc::HostPart {
 public:
  HangupWatch();
  ~HangupWatch() override;
  HangupWatch(const HangupWatch&) = delete;
  HangupWatch& operator=(const HangupWatch&) = delete;

  /// A line to hang up when the signal comes.
  void Watch(LineEndpoint& line) { lines_.push_back(&line); }
  /// Readable once a signal is waiting (for waits outside Idle()).
  int fd() const { return fd_; }
  /// True once a hang-up signal has been taken.
  bool fired() const { return fired_; }

  void Pump() override;
  double PrepareWait(std::vector<pollfd>& fds) override;
  void FinishWait(const std::vector<pollfd>& fds) override;
  void Shutdown() override;

 private:
  void Take();
  void Restore();

  int fd_ = -1;
  sigset_t old_mask_{};
  bool blocked_ = false;
  bool fired_ = false;
  int poll_index_ = -1;
  std::vector<LineEndpoint*> lines_;
};

}  // namespace host
