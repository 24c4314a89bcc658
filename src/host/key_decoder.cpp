#include "host/key_decoder.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/text.h"

namespace host {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;

// Modifier bits, as xterm counts them in its modifier parameter (minus one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

void Char(uint8_t c, std::vector<std::string>& keys) {
  if (c != 0) keys.emplace_back(1, static_cast<char>(c));  // NUL (Ctrl-Space) is no key of the door's
}

void Scan(char scan, std::vector<std::string>& keys) { keys.push_back(pc::ExtendedKey(scan)); }

/// A function key of the door's, pressed alone: with Shift, Ctrl or Alt it is
/// another key (Shift-F4 is not F4), which the door does not take.
void FunctionKey(char scan, int modifiers, std::vector<std::string>& keys) {
  if (modifiers == 0) Scan(scan, keys);
}

/// A key pressed with Alt (an ESC prefix or an 8-bit meta byte), given as its
/// ASCII code: the door takes Alt-X and Alt-N.
void AltKey(uint8_t c, std::vector<std::string>& keys) {
  if (c == 'x' || c == 'X')
    Scan(pc::scan::kAltX, keys);
  else if (c == 'n' || c == 'N')
    Scan(pc::scan::kAltN, keys);
  else if (c == ' ')
    Char(' ', keys);  // the PC gives a plain space for Alt-Space
}

void UnicodeKey(char32_t code_point, std::vector<std::string>& keys) { Char(pc::TypedCp437(code_point), keys); }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<std::string>& keys) {
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kGround: Ground(b, keys); break;
      case State::kEscape: Escape(b, keys); break;
      case State::kEscapeEscape: EscapeEscape(b, keys); break;
      case State::kCsi: Csi(b, keys); break;
      case State::kSs3: Ss3(b, keys); break;
      case State::kLinuxFunction: LinuxFunction(b, keys); break;
      case State::kString: String(b, keys); break;
      case State::kStringEscape: StringEscape(b, keys); break;
      case State::kMouse: Mouse(b, keys); break;
      case State::kUtf8: Utf8(b, keys); break;
    }
  }
}

void KeyDecoder::Flush(std::vector<std::string>& keys) {
  // A bare introducer that nothing followed was typed as Alt with its letter.
  bool bare = length_ == 0 && !eight_bit_;
  switch (state_) {
    case State::kEscape:
      Char(kEsc, keys);
      break;
    case State::kEscapeEscape:
      Char(kEsc, keys);
      Char(kEsc, keys);
      break;
    case State::kCsi:
    case State::kSs3:
    case State::kString:
      // A bare introducer was Alt with [, O, P or ], none of them a key of the
      // door's; an ESC before it was the Esc key.
      if (bare && alt_) Char(kEsc, keys);
      break;
    case State::kUtf8:
      utf8_.Reset();
      AltKey(utf8_.lead() & 0x7F, keys);
      break;
    default:
      break;
  }
  state_ = State::kGround;
}

void KeyDecoder::Ground(uint8_t b, std::vector<std::string>& keys) {
  // CR is Enter and LF is LF, as on the PC's keyboard (Ctrl-Enter); the LF
  // of a terminal's CR LF is the door's to drop, as on every line.
  if (b == kEsc) {
    state_ = State::kEscape;
  } else if (b < 0x80) {
    Char(b, keys);
  } else {
    HighByte(b, keys);
  }
}

void KeyDecoder::HighByte(uint8_t b, std::vector<std::string>& keys) {
  if (utf8_.Feed(b) == pc::Utf8Reader::Step::kMore) {
    state_ = State::kUtf8;
    return;
  }
  // Bytes that no UTF-8 text holds here: 8-bit introducers of a sequence, or a
  // key pressed with a meta key that sets the top bit.
  switch (b) {
    case 0x9B: BeginSequence(State::kCsi, false, true); return;
    case 0x8F: BeginSequence(State::kSs3, false, true); return;
    case 0x90: case 0x9D: BeginSequence(State::kString, false, true); return;
    default: break;
  }
  if (b >= 0xA0) AltKey(b & 0x7F, keys);
}

void KeyDecoder::Utf8(uint8_t b, std::vector<std::string>& keys) {
  switch (utf8_.Feed(b)) {
    case pc::Utf8Reader::Step::kMore:
      return;
    case pc::Utf8Reader::Step::kChar:
      state_ = State::kGround;
      UnicodeKey(utf8_.code_point(), keys);
      return;
    default:
      // Not a character after all: the first byte was a meta key.
      state_ = State::kGround;
      AltKey(utf8_.lead() & 0x7F, keys);
      Ground(b, keys);
      return;
  }
}

void KeyDecoder::Escape(uint8_t b, std::vector<std::string>& keys) {
  state_ = State::kGround;
  switch (b) {
    case kEsc: state_ = State::kEscapeEscape; return;
    case '[': BeginSequence(State::kCsi, false, false); return;
    case 'O': BeginSequence(State::kSs3, false, false); return;
    case 'P': case ']': BeginSequence(State::kString, false, false); return;
    case '\r': case '\n': case '\t': case 0x7F: case 0x08: return;  // Alt with Enter, Tab or Backspace
    default: break;
  }
  if (b >= 0x20 && b < 0x7F) {
    AltKey(b, keys);
    return;
  }
  // ESC before another control or a character of its own: the Esc key, then that.
  Char(kEsc, keys);
  Ground(b, keys);
}

void KeyDecoder::EscapeEscape(uint8_t b, std::vector<std::string>& keys) {
  // rxvt and others send Alt with a cursor or function key as ESC and the key's sequence.
  if (b == '[') {
    BeginSequence(State::kCsi, true, false);
  } else if (b == 'O') {
    BeginSequence(State::kSs3, true, false);
  } else if (b == kEsc) {
    Char(kEsc, keys);  // ESC pressed again and again
  } else {
    Char(kEsc, keys);
    state_ = State::kEscape;
    Escape(b, keys);
  }
}

void KeyDecoder::BeginSequence(State state, bool alt, bool eight_bit) {
  state_ = state;
  alt_ = alt;
  eight_bit_ = eight_bit;
  malformed_ = false;
  sub_parameter_ = false;
  private_ = 0;
  intermediate_ = 0;
  length_ = 0;
  param_count_ = 0;
  params_.fill(0);
}

bool KeyDecoder::Parameter(uint8_t b) {
  if (b >= '0' && b <= '9') {
    if (intermediate_) malformed_ = true;
    if (param_count_ == 0) param_count_ = 1;
    if (sub_parameter_ || param_count_ > kMaxParams) return true;
    uint16_t& p = params_[param_count_ - 1];
    p = static_cast<uint16_t>(std::min(p * 10 + (b - '0'), 65535));
    return true;
  }
  if (b == ';') {
    if (param_count_ == 0) param_count_ = 1;  // an empty first parameter
    ++param_count_;
    if (param_count_ > kMaxParams) malformed_ = true;
    sub_parameter_ = false;
    return true;
  }
  if (b == ':') {  // sub-parameters (kitty's alternate keys, event types) are not needed
    if (param_count_ == 0) param_count_ = 1;
    sub_parameter_ = true;
    return true;
  }
  return false;
}

int KeyDecoder::Param(size_t index, int fallback) const {
  if (index >= param_count_ || index >= kMaxParams) return fallback;
  return params_[index] == 0 ? fallback : params_[index];
}

int KeyDecoder::Modifiers(int parameter) const {
  int bits = parameter > 1 ? (parameter - 1) & (kShift | kAlt | kCtrl | kMeta) : 0;
  if (alt_) bits |= kAlt;
  return bits;
}

bool KeyDecoder::SequenceCutShort(uint8_t b, std::vector<std::string>& keys) {
  if (b == kEsc) {  // a new sequence cuts this one short
    state_ = State::kEscape;
    return true;
  }
  if (b == kCan || b == kSub) {
    state_ = State::kGround;
    return true;
  }
  if (b < 0x20 || b >= 0x80 || ++length_ > kMaxSequence) {
    state_ = State::kGround;
    Ground(b, keys);
    return true;
  }
  return false;
}

void KeyDecoder::Csi(uint8_t b, std::vector<std::string>& keys) {
  if (SequenceCutShort(b, keys)) return;
  if (length_ == 1 && b == '[') {
    state_ = State::kLinuxFunction;
    return;
  }
  if (length_ == 1 && b >= '<' && b <= '?') {
    private_ = b;
    return;
  }
  if (Parameter(b)) return;
  if (b >= 0x30 && b <= 0x3F) {  // a private marker out of place
    malformed_ = true;
    return;
  }
  if (b == '$' && param_count_ == 1 && !intermediate_ && !private_) {
    // rxvt ends a shifted editing or function key with '$' after its one
    // parameter: no key of the door's. After more, '$' is an intermediate byte.
    state_ = State::kGround;
    return;
  }
  if (b < 0x30) {
    intermediate_ = b;
    return;
  }
  if (b == 0x7F) return;  // DEL is ignored inside a sequence
  state_ = State::kGround;
  CsiFinal(b, keys);
}

void KeyDecoder::CsiFinal(uint8_t final, std::vector<std::string>& keys) {
  if (final == 'M' && length_ == 1) {  // X10 mouse report: button, column, row follow raw
    state_ = State::kMouse;
    mouse_left_ = 3;
    return;
  }
  // Replies, SGR mouse reports and the like carry a private marker or an intermediate byte.
  if (malformed_ || private_ || intermediate_) return;
  switch (final) {
    case '~':
      TildeKey(Param(0, 0), Modifiers(Param(1, 1)), keys);
      return;
    case 'u':  // a key by its code (kitty's keyboard protocol and its followers)
      CodeKey(Param(0, 0), Modifiers(Param(1, 1)), keys);
      return;
    case 'S':
      // F4; keys send 1 or nothing as the first parameter. The other letters
      // (cursor keys, F1-F3, rxvt's Ctrl keys, focus reports) are dropped.
      if (Param(0, 1) == 1) FunctionKey(pc::scan::kF4, Modifiers(Param(1, 1)), keys);
      return;
    default:
      return;
  }
}

void KeyDecoder::TildeKey(int code, int modifiers, std::vector<std::string>& keys) {
  switch (code) {
    case 14: FunctionKey(pc::scan::kF4, modifiers, keys); return;
    case 18: FunctionKey(pc::scan::kF7, modifiers, keys); return;
    case 19: FunctionKey(pc::scan::kF8, modifiers, keys); return;
    case 21: FunctionKey(pc::scan::kF10, modifiers, keys); return;
    case 27:  // xterm's modifyOtherKeys: 27 ; modifiers ; code ~
      CodeKey(Param(2, 0), Modifiers(Param(1, 1)), keys);
      return;
    default:  // editing keys, the other function keys, paste markers 200 and 201
      return;
  }
}

void KeyDecoder::CodeKey(int code, int modifiers, std::vector<std::string>& keys) {
  bool alt = modifiers & (kAlt | kMeta);
  if (code >= 0x20 && code < 0x7F) {
    auto c = static_cast<uint8_t>(code);
    if (alt)
      AltKey(c, keys);
    else if (modifiers & kCtrl)
      Char(c >= 0x40 ? c & 0x1F : 0, keys);
    else if (modifiers & kShift)
      Char(static_cast<uint8_t>(pc::UpperCase(static_cast<char>(c))), keys);
    else
      Char(c, keys);
    return;
  }
  if (alt) return;  // Alt with Enter, Esc, Backspace, Tab or a letter beyond ASCII
  switch (code) {
    case 13: Char('\r', keys); return;
    case 27: Char(kEsc, keys); return;
    case 8: case 127: Char(static_cast<uint8_t>(code), keys); return;
    case 9: if (!(modifiers & kShift)) Char('\t', keys); return;
    default: break;
  }
  // Other characters by their code point; the private-use codes of the protocol's
  // own function keys and the control codes are dropped.
  bool private_use = code >= 0xE000 && code <= 0xF8FF;
  if (code >= 0xA0 && !private_use) UnicodeKey(static_cast<char32_t>(code), keys);
}

void KeyDecoder::LinuxFunction(uint8_t b, std::vector<std::string>& keys) {
  state_ = State::kGround;
  if (b == 'D') {
    FunctionKey(pc::scan::kF4, Modifiers(1), keys);  // A-C and E, F1-F3 and F5, are dropped
  } else if (b == kEsc) {
    state_ = State::kEscape;
  } else if (b < 0x20 || b >= 0x80) {
    Ground(b, keys);
  }
}

void KeyDecoder::Ss3(uint8_t b, std::vector<std::string>& keys) {
  if (SequenceCutShort(b, keys)) return;
  if (Parameter(b)) return;  // older xterms: ESC O 2 P for Shift-F1
  if (b < 0x40) {
    malformed_ = true;
    return;
  }
  state_ = State::kGround;
  Ss3Final(b, keys);
}

void KeyDecoder::Ss3Final(uint8_t final, std::vector<std::string>& keys) {
  if (malformed_) return;
  int modifiers = Modifiers(param_count_ >= 2 ? Param(1, 1) : Param(0, 1));
  // F4, and the keypad in application mode; cursor keys and F1-F3 are dropped.
  if (final == 'S') {
    FunctionKey(pc::scan::kF4, modifiers, keys);
  } else if (final == 'M') {
    Char('\r', keys);
  } else if (final >= 'j' && final <= 'y') {
    Char(static_cast<uint8_t>("*+,-./0123456789"[final - 'j']), keys);
  } else if (final == 'X') {
    Char('=', keys);
  }
}

void KeyDecoder::String(uint8_t b, std::vector<std::string>& keys) {
  if (b == 0x07 || b == kCan || b == kSub) {  // BEL ends an OSC string, CAN and SUB abort
    state_ = State::kGround;
    return;
  }
  if (b == kEsc) {
    state_ = State::kStringEscape;
    return;
  }
  if (++length_ > kMaxString) {
    state_ = State::kGround;
    Ground(b, keys);
  }
}

void KeyDecoder::StringEscape(uint8_t b, std::vector<std::string>& keys) {
  if (b == '\\') {  // ST
    state_ = State::kGround;
    return;
  }
  // ESC inside a string starts a new sequence.
  state_ = State::kEscape;
  Escape(b, keys);
}

void KeyDecoder::Mouse(uint8_t b, std::vector<std::string>& keys) {
  if (b < 0x20) {  // report bytes are never controls: it was cut short
    state_ = State::kGround;
    Ground(b, keys);
    return;
  }
  if (--mouse_left_ == 0) state_ = State::kGround;
}

}  // namespace host
