#pragma once
// Turns the bytes a terminal sends for its keys into PC keys as the keyboard
// buffer holds them: an ordinary key as one CP437 character, an extended key
// as character 0 followed by the PC scan code.
//
// It decodes the keys the door acts on: characters (UTF-8 ones as their CP437
// byte), Enter, Backspace (BS or DEL as the terminal sends it: the door rubs
// out on either) and Esc, and F4, F7, F8, F10, Alt-X and Alt-N, as
// xterm and its kin (VTE, konsole, PuTTY, st), tmux and screen, rxvt and the
// Linux console send them: function keys in their CSI and SS3 forms, Alt as
// an ESC prefix or as an 8-bit meta byte, keys by their code (kitty's
// protocol, xterm's modifyOtherKeys), the keypad in application mode. Every
// other sequence (cursor and editing keys, the other function keys, keys with
// Shift, Ctrl or Alt, mouse reports, focus events, paste markers, replies,
// unknown CSI, SS3, OSC and DCS sequences) is swallowed whole, so it never
// reaches the door as characters.
//
// A terminal sends ESC alone for the Esc key and ESC as the start of a
// sequence; only time tells them apart. The decoder holds an ESC, or an
// unfinished sequence or character, until more bytes come or until its owner
// calls Flush() after kEscapeTimeoutMs of silence.
//
// It never needs more than a fixed few bytes of state, whatever it is fed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/utf8.h"

namespace host {

class KeyDecoder {
 public:
  /// Silence after which a held ESC is the Esc key and an unfinished sequence is dropped.
  static constexpr int kEscapeTimeoutMs = 100;
  /// Bytes after the introducer of a CSI or SS3 sequence, and of an OSC or DCS string,
  /// beyond which the decoder stops reading it as a sequence.
  static constexpr int kMaxSequence = 64;
  static constexpr int kMaxString = 512;

  /// Decodes the bytes, appending each complete key to `keys`.
  void Feed(std::string_view bytes, std::vector<std::string>& keys);
  /// True while bytes are held for what may follow: an ESC, an unfinished
  /// sequence or an unfinished UTF-8 character.
  bool Pending() const { return state_ != State::kGround; }
  /// After kEscapeTimeoutMs with no further byte: a held ESC becomes the Esc
  /// key, an unfinished UTF-8 character becomes the meta key of its first byte
  /// (Alt-N for 0xCE and 0xEE), and an unfinished sequence, ESC [ and ESC O
  /// alone included, is dropped.
  void Flush(std::vector<std::string>& keys);

 private:
  enum class State : uint8_t {
    kGround,
    kEscape,        // after ESC
    kEscapeEscape,  // after ESC ESC: an Alt-modified sequence may follow
    kCsi,
    kSs3,
    kLinuxFunction,  // after CSI [ : the Linux console's F1-F5
    kString,         // OSC or DCS, up to BEL or ESC backslash
    kStringEscape,
    kMouse,  // the three raw bytes of an X10 mouse report
    kUtf8,
  };
  static constexpr size_t kMaxParams = 8;

  void Ground(uint8_t b, std::vector<std::string>& keys);
  void Escape(uint8_t b, std::vector<std::string>& keys);
  void EscapeEscape(uint8_t b, std::vector<std::string>& keys);
  /// Ends a CSI or SS3 sequence that a byte cuts short (ESC, CAN, SUB, a
  /// control byte, or one byte too many); true when it did.
  bool SequenceCutShort(uint8_t b, std::vector<std::string>& keys);
  void Csi(uint8_t b, std::vector<std::string>& keys);
  void Ss3(uint8_t b, std::vector<std::string>& keys);
  void LinuxFunction(uint8_t b, std::vector<std::string>& keys);
  void String(uint8_t b, std::vector<std::string>& keys);
  void StringEscape(uint8_t b, std::vector<std::string>& keys);
  void Mouse(uint8_t b, std::vector<std::string>& keys);
  void Utf8(uint8_t b, std::vector<std::string>& keys);
  void HighByte(uint8_t b, std::vector<std::string>& keys);

  void BeginSequence(State state, bool alt, bool eight_bit);
  /// Takes a parameter byte (digit, ';' or ':'); false for any other byte.
  bool Parameter(uint8_t b);
  int Param(size_t index, int fallback) const;
  /// The modifier bits (1 shift, 2 alt, 4 ctrl, 8 meta) of an xterm modifier
  /// parameter, with the alt of an ESC prefix.
  int Modifiers(int parameter) const;
  void CsiFinal(uint8_t final, std::vector<std::string>& keys);
  void Ss3Final(uint8_t final, std::vector<std::string>& keys);
  void TildeKey(int code, int modifiers, std::vector<std::string>& keys);
  void CodeKey(int code, int modifiers, std::vector<std::string>& keys);

  State state_ = State::kGround;

  // The sequence being read.
  bool alt_ = false;        // introduced by ESC ESC
  bool eight_bit_ = false;  // introduced by a C1 byte rather than ESC
  bool malformed_ = false;  // read to its end, then dropped
  bool sub_parameter_ = false;
  uint8_t private_ = 0;       // '<', '=', '>' or '?' right after the introducer
  uint8_t intermediate_ = 0;  // the last byte 0x20-0x2F
  int length_ = 0;            // bytes after the introducer
  size_t param_count_ = 0;    // parameters begun
  std::array<uint16_t, kMaxParams> params_{};
  int mouse_left_ = 0;

  // The UTF-8 character being read.
  pc::Utf8Reader utf8_;
};

}  // namespace host
