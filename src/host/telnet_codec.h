#pragma once
// The telnet side of a caller's own telnet connection, on top of libtelnet:
// the server offers to echo and to suppress go-ahead and accepts binary both
// ways; commands and subnegotiations never reach the door; a 255 going out is
// doubled. DEL, and the NVT newlines CR LF and CR NUL, pass as they came:
// the door rubs out on BS and DEL and takes the LF or NUL after a CR as the
// rest of that Enter, on every line alike.
//
// It only transforms bytes, so it can be tested and fuzzed on its own.

#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace host {

class TelnetCodec {
 public:
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  /// The server's opening offers, to send when the connection starts.
  void Start(std::string& to_wire);
  /// Decodes bytes from the wire: the caller's characters are appended to
  /// `data`, negotiation replies to `to_wire`. Never yields more bytes than it takes.
  void Decode(std::string_view wire, std::string& data, std::string& to_wire);
  /// Encodes the door's bytes for the wire.
  void Encode(std::string_view data, std::string& to_wire);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* user_data);
  void Data(const char* bytes, size_t size);
  /// Hands libtelnet one piece of the wire; replaces the parser after a compression marker.
  void Receive(std::string_view piece);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;
  std::string* to_wire_ = nullptr;
  /// libtelnet has begun to inflate: the parser must be replaced.
  bool inflating_ = false;
  /// The last byte from the wire was an IAC.
  bool last_was_iac_ = false;
};

}  // namespace host
