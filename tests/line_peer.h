#pragma once
// An in-process caller for tests, on the far end of a line: it types as the
// caller, keeps what the caller received, and drops the carrier when told,
// also at a chosen moment of the output. It speaks the wire as the line
// would: telnet-coded or UTF-8 when the line is set so.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/line_endpoint.h"
#include "pc/clock.h"

namespace host {

class LinePeer : public LineEndpoint {
 public:
  /// A caller who is on the line from the start, DTR and RTS up as a BBS
  /// hands its line over.
  explicit LinePeer(LineOptions options = {});

  /// Bytes the caller sends, as they go on the wire.
  void Type(std::string_view wire_bytes);
  /// Everything the caller has received, as it came over the wire.
  const std::string& received() const { return received_; }
  /// Clears what was received so far.
  void ClearReceived() { received_.clear(); }

  /// The caller hangs up now.
  void DropCarrier() { HangUp(); }
  /// The caller hangs up once his received bytes contain `text`: while the
  /// door next waits, or with `mid_output` at that very byte, while the rest
  /// of the text is still going out.
  void DropCarrierWhenReceived(std::string text, bool mid_output = false);
  /// When the received bytes (since the previous step fired) contain `text`,
  /// the caller types `wire_bytes`. Steps fire in order.
  void WhenReceived(std::string text, std::string wire_bytes);
  /// Steps that never fired, for failure messages.
  std::string PendingSteps() const;

  /// The caller's terminal takes at most this many bytes per pump (0: any).
  void SetPace(size_t bytes_per_pump) { pace_ = bytes_per_pump; }
  /// A line of `bits_per_second` (ten bits a character, as 8N1): a byte
  /// leaves the UART only once the one before has gone by `clock`.
  void ModelSpeed(pc::Clock& clock, int bits_per_second) {
    clock_ = &clock;
    seconds_per_byte_ = 10.0 / bits_per_second;
  }
  /// A stalled line takes no byte from the UART (flow held off) until released.
  void SetStalled(bool stalled);
  /// DTR and RTS as the UART drives them, and the line format it set.
  uint8_t control_lines() const { return control_lines_; }
  uint16_t divisor() const { return divisor_; }
  uint8_t line_control() const { return lcr_; }

  /// Called with each byte the caller receives.
  std::function<void(uint8_t)> on_byte;

  // pc::UartLine / pc::HostPart
  uint8_t ModemInputs() override;
  bool Transmit(uint8_t byte) override;
  void ControlLines(uint8_t dtr_rts) override { control_lines_ = dtr_rts; }
  void LineFormat(uint16_t divisor, uint8_t lcr) override {
    divisor_ = divisor;
    lcr_ = lcr;
  }
  uint8_t PowerOnControlLines() override { return kPowerOn; }
  void Connected(pc::Uart& uart) override;
  void Pump() override;
  /// A caller with bytes still to type, or a paced one with output still to
  /// take, needs the next look at once.
  double PrepareWait(std::vector<pollfd>& fds) override;

 protected:
  void WireOutputAdded() override;

 private:
  struct Step {
    std::string text;
    std::string bytes;
    bool drop = false;
    bool mid_output = false;
  };
  void Deliver(size_t limit);
  void FeedTyped();
  void CheckSteps();

  std::string typed_;
  std::string received_;
  size_t step_from_ = 0;
  size_t pace_ = 0;
  bool stalled_ = false;
  /// CTS and DSR as the far end drives them; DTR and RTS as the UART powers on.
  static constexpr uint8_t kOtherInputs = pc::uart::kMsrCts | pc::uart::kMsrDsr;
  static constexpr uint8_t kPowerOn = pc::uart::kMcrDtr | pc::uart::kMcrRts;
  uint8_t control_lines_ = 0;
  uint16_t divisor_ = 0;
  uint8_t lcr_ = 0;
  std::vector<Step> steps_;
  size_t next_step_ = 0;
  pc::Clock* clock_ = nullptr;
  double seconds_per_byte_ = 0;
  double line_free_at_ = 0;  ///< when the last byte taken has gone by
};

}  // namespace host
