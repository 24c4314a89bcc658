#include "line_peer.h"

#include <algorithm>

namespace host {

LinePeer::LinePeer(LineOptions options) : LineEndpoint(options) {}

void LinePeer::Connected(pc::Uart& uart) {
  LineEndpoint::Connected(uart);
  control_lines_ = kPowerOn;  // the UART powers on driving them so
  BeginCall();
}

// Only DCD comes from the endpoint; CTS and DSR read as up even after a hang-up.
uint8_t LinePeer::ModemInputs() {
  return static_cast<uint8_t>((LineEndpoint::ModemInputs() & pc::uart::kMsrDcd) | kOtherInputs);
}

bool LinePeer::Transmit(uint8_t byte) {
  if (stalled_ && carrier()) return false;
  // A paced terminal holds no more than it takes in one pump.
  if (pace_ > 0 && carrier() && PendingOutput().size() >= pace_) return false;
  if (clock_ && carrier()) {
    const double now = clock_->SecondsSinceMidnight();
    if (now < line_free_at_) return false;
    line_free_at_ = std::max(now, line_free_at_) + seconds_per_byte_;
  }
  return LineEndpoint::Transmit(byte);
}

void LinePeer::SetStalled(bool stalled) {
  stalled_ = stalled;
  if (!stalled_) Notify();
}

void LinePeer::Type(std::string_view wire_bytes) {
  typed_ += wire_bytes;
  FeedTyped();
}

void LinePeer::FeedTyped() {
  // Typing left over when the carrier drops is discarded, so none of it can arrive later.
  if (!carrier()) {
    typed_.clear();
    return;
  }
  // What does not fit stays queued: with 10 bytes typed and room for 4, the first 4 go and 6 wait
  // for a later pump.
  size_t n = std::min(typed_.size(), InputRoom());
  if (n == 0) return;
  std::string chunk = typed_.substr(0, n);
  typed_.erase(0, n);
  FromWire(chunk);
}

void LinePeer::DropCarrierWhenReceived(std::string text, bool mid_output) {
  steps_.push_back(Step{std::move(text), {}, true, mid_output});
}

void LinePeer::WhenReceived(std::string text, std::string wire_bytes) {
  steps_.push_back(Step{std::move(text), std::move(wire_bytes), false, false});
}

std::string LinePeer::PendingSteps() const {
  std::string out;
  for (size_t i = next_step_; i < steps_.size(); ++i) out += "[" + steps_[i].text + "] ";
  return out;
}

void LinePeer::CheckSteps() {
  while (next_step_ < steps_.size() && carrier()) {
    Step& step = steps_[next_step_];
    size_t at = received_.find(step.text, step_from_);
    if (at == std::string::npos) return;
    // The next step searches only past this match: text of 3 bytes found at 5 moves the start to
    // 8, so one occurrence cannot fire two steps.
    step_from_ = at + step.text.size();
    ++next_step_;
    if (step.drop) {
      HangUp();
      return;
    }
    Type(step.bytes);
  }
}

void LinePeer::Deliver(size_t limit) {
  std::string_view pending = PendingOutput();
  size_t n = std::min(pending.size(), limit);
  for (size_t i = 0; i < n && carrier(); ++i) {
    uint8_t byte = static_cast<uint8_t>(pending[i]);
    received_.push_back(static_cast<char>(byte));
    if (on_byte) on_byte(byte);
    // A drop step is checked at every byte, so a hang-up can fall mid-text.
    if (next_step_ < steps_.size() && steps_[next_step_].mid_output) CheckSteps();
  }
  // on_byte or a drop step may have hung up inside the loop; then the n bytes are not reported as
  // taken.
  if (carrier()) OutputDone(n);
}

void LinePeer::WireOutputAdded() {
  // Without a pace the caller's terminal takes everything at once.
  if (pace_ == 0) Deliver(PendingOutput().size());
}

void LinePeer::Pump() {
  if (clock_) Notify();  // the UART offers the byte it holds again, as time went by
  Deliver(pace_ == 0 ? PendingOutput().size() : pace_);
  CheckSteps();
  FeedTyped();
}

double LinePeer::PrepareWait(std::vector<pollfd>&) {
  bool busy = !typed_.empty() || (carrier() && !stalled_ && !PendingOutput().empty());
  return busy ? 0 : kNoDeadline;
}

}  // namespace host
