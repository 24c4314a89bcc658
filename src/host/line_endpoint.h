#pragma once
// The line side of a virtual UART, wired to something on the host: a serial
// device, an inherited descriptor, a telnet connection, or a test's peer. One
// base class holds what every backend shares; each backend is a subclass.
//
// Bytes the UART shifts out pass the charset and telnet encoders into a
// bounded wire buffer that the backend writes out; bytes from the wire pass
// the decoders into a bounded input buffer, from which the UART takes one
// whenever its receive register is free. A backend reads from the wire only
// while there is room, so a flooding caller costs no memory.
//
// Carrier (DCD) is "the caller is still there". After a hang-up the UART goes
// on shifting its bytes out, into nothing, so no transmit wait can hang.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
  std::string_view PendingOutput() const;
  /// The first `count` pending wire bytes went out.
  void OutputDone(size_t count);
  bool OutputFull() const { return wire_out_.size() - wire_out_start_ >= kOutputCapacity; }
  /// Tells the UART that something on the line moved.
  void Notify();
  /// Called after bytes were added to the wire buffer.
  virtual void WireOutputAdded() {}

  const LineOptions& options() const { return options_; }
  pc::Uart* uart() { return uart_; }

 private:
  /// A byte through the charset and telnet encoders into the wire buffer;
  /// kept out of line, so a raw line's Transmit stays a few instructions.
  [[gnu::noinline]] void EncodeOut(uint8_t byte);

  LineOptions options_;
  std::unique_ptr<TelnetCodec> telnet_;
  Utf8Decoder utf8_;
  std::deque<uint8_t> input_;
  std::string wire_out_;
  size_t wire_out_start_ = 0;
  std::string scratch_;
  bool carrier_ = false;
  pc::Uart* uart_ = nullptr;
  Trace* trace_ = nullptr;  // null: no trace
  std::string trace_name_;
};

}  // namespace host
