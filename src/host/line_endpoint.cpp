#include "host/line_endpoint.h"

#include "host/telnet_codec.h"
#include "host/trace.h"

namespace host {

LineEndpoint::LineEndpoint(LineOptions options) : options_(options) {
  if (options_.telnet) telnet_ = std::make_unique<TelnetCodec>();
}

LineEndpoint::~LineEndpoint() = default;

uint8_t LineEndpoint::ModemInputs() {
  // A line without modem wires: clear to send and data set ready always,
  // carrier while the caller is there.
  uint8_t inputs = pc::uart::kMsrCts | pc::uart::kMsrDsr;
  if (carrier_) inputs |= pc::uart::kMsrDcd;
  return inputs;
}

bool LineEndpoint::NextReceived(uint8_t& byte) {
  if (input_.empty()) return false;
  byte = input_.front();
  input_.pop_front();
  return true;
}

bool LineEndpoint::Transmit(uint8_t byte) {
  if (!carrier_) return true;  // shifted out into nothing
  if (OutputFull()) return false;
  if (options_.charset == Charset::kCp437 && !telnet_)
    wire_out_.push_back(static_cast<char>(byte));
  else
    EncodeOut(byte);
  WireOutputAdded();
  return true;
}

void LineEndpoint::EncodeOut(uint8_t byte) {
  char c = static_cast<char>(byte);
  if (options_.charset == Charset::kUtf8) {
    scratch_.clear();
    AppendCp437AsUtf8(byte, scratch_);
    if (telnet_)
      telnet_->Encode(scratch_, wire_out_);
    else
      wire_out_ += scratch_;
  } else {
    telnet_->Encode(std::string_view(&c, 1), wire_out_);
  }
}

void LineEndpoint::HangUp() {
  if (!carrier_) return;
  carrier_ = false;
  if (trace_) trace_->LineHungUp(trace_name_);
  input_.clear();
  wire_out_.clear();
  wire_out_start_ = 0;
  Notify();
}

void LineEndpoint::BeginCall() {
  carrier_ = true;
  if (telnet_) {
    telnet_->Start(wire_out_);
    WireOutputAdded();
  }
  Notify();
}

void LineEndpoint::FromWire(std::string_view bytes) {
  if (!carrier_ || bytes.empty()) return;
  std::string_view data = bytes;
  if (telnet_) {
    scratch_.clear();
    telnet_->Decode(bytes, scratch_, wire_out_);
    if (PendingOutput().size() > 0) WireOutputAdded();
    data = scratch_;
  }
  std::string decoded;
  if (options_.charset == Charset::kUtf8) {
    for (char c : data) utf8_.Feed(static_cast<uint8_t>(c), decoded);
    data = decoded;
  }
  for (char c : data) input_.push_back(static_cast<uint8_t>(c));
  if (trace_) trace_->LineRead(trace_name_, bytes, data);
  Notify();
}

size_t LineEndpoint::InputRoom() const {
  // Decoding never makes more bytes than it takes, and a wire buffer past its
  // limit (a caller who floods us with negotiations and reads nothing) stops
  // the reading too.
  if (OutputFull() || input_.size() >= kInputCapacity) return 0;
  return kInputCapacity - input_.size();
}

std::string_view LineEndpoint::PendingOutput() const {
  return std::string_view(wire_out_).substr(wire_out_start_);
}

void LineEndpoint::OutputDone(size_t count) {
  if (count == 0) return;
  if (trace_) trace_->LineSent(trace_name_, PendingOutput().substr(0, count));
  wire_out_start_ += count;
  if (wire_out_start_ >= wire_out_.size()) {
    wire_out_.clear();
    wire_out_start_ = 0;
  } else if (wire_out_start_ > kOutputCapacity) {
    wire_out_.erase(0, wire_out_start_);
    wire_out_start_ = 0;
  }
  Notify();  // a UART holding THR may hand it over now
}

void LineEndpoint::Notify() {
  if (uart_) uart_->LineChanged();
}

}  // namespace host
