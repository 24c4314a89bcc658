#pragma once
// The line side of a virtual UART, wired to something on the host: a serial
// device, an inherited descriptor, a telnet connection, or a test's peer. One
// base class holds what every backend shares; each backend is a subclass.
//
// Bytes the UART shifts out pass the charset and telnet encoders (one table
// of each byte's wire form) into a bounded wire buffer that the backend
// writes out; a line whose bytes go as they are lends the UART the buffer's
// free room, which it fills without a call per byte. Bytes from the wire pass
// the decoders into a bounded input buffer, from which the UART takes one
// whenever its receive register is free. A backend reads from the wire only
// while there is room, so a flooding caller costs no memory.
//
// Carrier (DCD) is "the caller is still there". After a hang-up the UART goes
// on shifting its bytes out, into nothing, so no transmit wait can hang.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/line_charset.h"
#include "pc/host_part.h"
#include "pc/uart.h"

namespace host {

class TelnetCodec;
class Trace;

/// How the bytes on a line are coded.
struct LineOptions {
  /// The line is the caller's own telnet connection.
  bool telnet = false;
  /// The caller's terminal's character set.
  Charset charset = Charset::kCp437;
};

class LineEndpoint : public pc::UartLine, public pc::HostPart {
 public:
  /// Decoded bytes waiting for the UART, at most.
  static constexpr size_t kInputCapacity = 4096;
  /// Encoded bytes waiting for the wire before the UART is held back.
  static constexpr size_t kOutputCapacity = 16384;

  explicit LineEndpoint(LineOptions options);
  ~LineEndpoint() override;
  LineEndpoint(const LineEndpoint&) = delete;
  LineEndpoint& operator=(const LineEndpoint&) = delete;

  // --- the UART's side ---
  uint8_t ModemInputs() override;
  bool NextReceived(uint8_t& byte) override;
  [[nodiscard]] bool Transmit(uint8_t byte) override;
  void Connected(pc::Uart& uart) override { uart_ = &uart; }

  /// True while the caller is there.
  bool carrier() const { return carrier_; }
  /// The caller is gone (EOF, reset, a hang-up signal): DCD drops, waiting
  /// input is forgotten and output goes nowhere from now on.
  virtual void HangUp();
  /// Tells `trace` of each read, write and the hang-up, as `name`'s (COM1).
  void TraceTo(Trace* trace, std::string name) {
    trace_ = trace;
    trace_name_ = std::move(name);
  }

 protected:
  /// The call begins: carrier rises, and a telnet line makes its offers.
  void BeginCall();
  /// Bytes from the wire; a backend gives at most InputRoom() at a time.
  void FromWire(std::string_view bytes);
  /// Wire bytes the input buffer can surely take.
  size_t InputRoom() const;
  /// Wire bytes waiting to go out.
  std::string_view PendingOutput() const {
    return std::string_view(wire_out_.data() + wire_out_start_, WireOutEnd() - wire_out_start_);
  }
  /// The first `count` pending wire bytes went out.
  void OutputDone(size_t count);
  bool OutputFull() const { return WireOutEnd() - wire_out_start_ >= kOutputCapacity; }
  /// Tells the UART that something on the line moved.
  void Notify();
  /// Called after bytes were added to the wire buffer through Transmit(); a
  /// line that watches them lends the UART no room (see LendWireRoom).
  virtual void WireOutputAdded() {}
  /// The UART may put the bytes of a line that codes none straight into the
  /// wire buffer: a backend that does not watch each byte as it is added
  /// turns this on.
  void LendWireRoom() {
    lends_room_ = !telnet_ && options_.charset == Charset::kCp437;
    Lend();
  }

  const LineOptions& options() const { return options_; }
  pc::Uart* uart() { return uart_; }

 private:
  /// A byte's form on the wire, through the charset and telnet encoders.
  struct WireForm {
    std::array<char, 4> bytes;  // UTF-8 takes three at most, and has no 255 to double
    uint8_t size;
  };
  void MakeWireForms();
  /// Where the pending wire bytes end: where the UART's next byte goes while
  /// it holds lent room.
  size_t WireOutEnd() const {
    return LentRoom() ? static_cast<size_t>(LentRoom() - wire_out_.data()) : wire_out_end_;
  }
  /// Takes the lent room back before the buffer changes, and lends what is
  /// free afterwards (the room up to kOutputCapacity pending bytes).
  void Settle();
  void Lend();
  /// Bytes into the wire buffer, which grows for a telnet line's replies.
  void AppendOut(std::string_view bytes);

  LineOptions options_;
  std::unique_ptr<TelnetCodec> telnet_;
  Utf8Decoder utf8_;
  std::deque<uint8_t> input_;
  /// The wire buffer: the pending bytes are [wire_out_start_, WireOutEnd()).
  std::vector<char> wire_out_;
  size_t wire_out_start_ = 0;
  size_t wire_out_end_ = 0;
  bool lends_room_ = false;
  std::array<WireForm, 256> wire_forms_{};
  std::string scratch_;
  bool carrier_ = false;
  pc::Uart* uart_ = nullptr;
  Trace* trace_ = nullptr;  // null: no trace
  std::string trace_name_;
};

}  // namespace host
