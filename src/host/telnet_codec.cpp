#include "host/telnet_codec.h"

#include <libtelnet.h>

namespace host {

namespace {

// What each side may do: we echo, suppress go-ahead and send binary; the
// caller may suppress go-ahead and send binary. Everything else is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr char kIac = '\xFF';

}  // namespace

TelnetCodec::TelnetCodec() { telnet_ = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this); }

TelnetCodec::~TelnetCodec() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetCodec::Start(std::string& to_wire) {
  to_wire_ = &to_wire;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  to_wire_ = nullptr;
}

void TelnetCodec::Decode(std::string_view wire, std::string& data, std::string& to_wire) {
  data_ = &data;
  to_wire_ = &to_wire;
  // libtelnet starts inflating the moment a caller's COMPRESS2 marker ends,
  // although the option was refused, and a few bytes could then inflate to
  // megabytes. A subnegotiation ends only on the byte after an IAC, so the
  // wire goes to libtelnet in pieces that end there, and a parser that saw a
  // marker is replaced before the next piece: what follows is plain telnet.
  size_t start = 0;
  for (size_t i = 0; i < wire.size(); ++i) {
    bool after_iac = i > 0 ? wire[i - 1] == kIac : last_was_iac_;
    if (!after_iac) continue;
    Receive(wire.substr(start, i + 1 - start));
    start = i + 1;
  }
  Receive(wire.substr(start));
  if (!wire.empty()) last_was_iac_ = wire.back() == kIac;
  data_ = nullptr;
  to_wire_ = nullptr;
}

void TelnetCodec::Receive(std::string_view piece) {
  if (piece.empty()) return;
  telnet_recv(telnet_, piece.data(), piece.size());
  if (!inflating_) return;
  // The options libtelnet forgets with its parser are agreed again if the
  // caller asks for them.
  telnet_free(telnet_);
  telnet_ = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this);
  inflating_ = false;
}

void TelnetCodec::Encode(std::string_view data, std::string& to_wire) {
  to_wire_ = &to_wire;
  telnet_send(telnet_, data.data(), data.size());
  to_wire_ = nullptr;
}

void TelnetCodec::Data(const char* bytes, size_t size) {
  if (!data_) return;
  data_->append(bytes, size);
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* user_data) {
  auto* self = static_cast<TelnetCodec*>(user_data);
  switch (event->type) {
    case TELNET_EV_DATA:
      self->Data(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (self->to_wire_) self->to_wire_->append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_COMPRESS:
      // The caller's COMPRESS2 marker has just ended (see Decode).
      if (event->compress.state) self->inflating_ = true;
      break;
    default:
      // Commands, subnegotiations, warnings and protocol errors: none of them
      // is the caller's text. libtelnet recovers from errors by itself.
      break;
  }
}

}  // namespace host
