#include "host/line_endpoint.h"

#include <algorithm>

#include "host/telnet_codec.h"
#include "host/trace.h"

namespace host {

LineEndpoint::LineEndpoint(LineOptions options) : options_(options) {
  if (options_.telnet) telnet_ = std::make_unique<TelnetCodec>();
  // Room for kOutputCapacity pending bytes and as many again gone out before
  // the pending ones move to the front.
  wire_out_.resize(2 * kOutputCapacity);
  MakeWireForms();
}

LineEndpoint::~LineEndpoint() = default;

void LineEndpoint::MakeWireForms() {
  // Each byte's form once, through the encoders themselves, so that a byte
  // going out is a look-up.
  for (size_t byte = 0; byte < wire_forms_.size(); ++byte) {
    std::string form;
    if (options_.charset == Charset::kUtf8)
      AppendCp437AsUtf8(static_cast<uint8_t>(byte), form);
    else
      form.push_back(static_cast<char>(byte));
    if (telnet_) {
      std::string coded;
      telnet_->Encode(form, coded);
      form = coded;
    }
    WireForm& wire = wire_forms_[byte];
    wire.size = static_cast<uint8_t>(std::min(form.size(), wire.bytes.size()));
    std::copy_n(form.begin(), wire.size, wire.bytes.begin());
  }
}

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
  const WireForm& form = wire_forms_[byte];
  AppendOut(std::string_view(form.bytes.data(), form.size));
  WireOutputAdded();
  return true;
}

void LineEndpoint::Settle() {
  wire_out_end_ = WireOutEnd();
  LendRoom(nullptr, nullptr);
}

void LineEndpoint::Lend() {
  Settle();
  if (!lends_room_ || !carrier_) return;
  if (wire_out_start_ + kOutputCapacity > wire_out_.size()) {
    // The pending bytes move to the front, so the room ahead of them is whole.
    std::copy(wire_out_.begin() + static_cast<ptrdiff_t>(wire_out_start_),
              wire_out_.begin() + static_cast<ptrdiff_t>(wire_out_end_), wire_out_.begin());
    wire_out_end_ -= wire_out_start_;
    wire_out_start_ = 0;
  }
  char* base = wire_out_.data();
  LendRoom(base + wire_out_end_, base + std::max(wire_out_end_, wire_out_start_ + kOutputCapacity));
}

void LineEndpoint::AppendOut(std::string_view bytes) {
  Settle();
  if (wire_out_end_ + bytes.size() > wire_out_.size()) {
    std::copy(wire_out_.begin() + static_cast<ptrdiff_t>(wire_out_start_),
              wire_out_.begin() + static_cast<ptrdiff_t>(wire_out_end_), wire_out_.begin());
    wire_out_end_ -= wire_out_start_;
    wire_out_start_ = 0;
    // A flood of telnet replies may hold more than the usual room.
    if (wire_out_end_ + bytes.size() > wire_out_.size()) wire_out_.resize(2 * (wire_out_end_ + bytes.size()));
  }
  std::copy(bytes.begin(), bytes.end(), wire_out_.begin() + static_cast<ptrdiff_t>(wire_out_end_));
  wire_out_end_ += bytes.size();
  Lend();
}

void LineEndpoint::HangUp() {
  if (!carrier_) return;
  carrier_ = false;
  if (trace_) trace_->LineHungUp(trace_name_);
  input_.clear();
  Settle();  // from now on every byte goes through Transmit(), into nothing
  wire_out_start_ = wire_out_end_ = 0;
  Notify();
}

void LineEndpoint::BeginCall() {
  carrier_ = true;
  if (telnet_) {
    scratch_.clear();
    telnet_->Start(scratch_);
    AppendOut(scratch_);
    WireOutputAdded();
  }
  Lend();
  Notify();
}

void LineEndpoint::FromWire(std::string_view bytes) {
  if (!carrier_ || bytes.empty()) return;
  std::string_view data = bytes;
  std::string replies;
  if (telnet_) {
    scratch_.clear();
    telnet_->Decode(bytes, scratch_, replies);
    AppendOut(replies);
    if (!PendingOutput().empty()) WireOutputAdded();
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

void LineEndpoint::OutputDone(size_t count) {
  if (count == 0) return;
  if (trace_) trace_->LineSent(trace_name_, PendingOutput().substr(0, count));
  Settle();
  wire_out_start_ += count;
  if (wire_out_start_ >= wire_out_end_) wire_out_start_ = wire_out_end_ = 0;
  Lend();
  Notify();  // a UART holding THR may hand it over now
}

void LineEndpoint::Notify() {
  if (uart_) uart_->LineChanged();
}

}  // namespace host
