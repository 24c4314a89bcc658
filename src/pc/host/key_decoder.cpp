#include "pc/host/key_decoder.h"

#include <algorithm>

#include "pc/host/cp437.h"
#include "pc/keyboard.h"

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

// PC scan codes of extended keys the decoder produces besides the function keys.
constexpr uint8_t kCtrl2 = 3;  // Ctrl-@ gives character 0, sent as 0 and scan 3
constexpr uint8_t kAltBackspace = 14;
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kAltLeftBracket = 26;
constexpr uint8_t kAltRightBracket = 27;
constexpr uint8_t kAltEnter = 28;
constexpr uint8_t kAltO = 24;
constexpr uint8_t kAltP = 25;
constexpr uint8_t kAltEsc = 1;
constexpr uint8_t kAltTab = 165;

enum Nav { kUp, kDown, kRight, kLeft, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };
struct NavScan {
  uint8_t plain, ctrl, alt;
};
constexpr NavScan kNavScan[] = {
    {72, 141, 152}, {80, 145, 160}, {77, 116, 157}, {75, 115, 155}, {71, 119, 151},
    {79, 117, 159}, {73, 132, 153}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163},
};

// Alt with a letter gives the letter key's scan code.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

void Char(uint8_t c, std::vector<std::string>& keys) {
  if (c == 0)
    keys.push_back(pc::ExtendedKey(static_cast<char>(kCtrl2)));
  else
    keys.emplace_back(1, static_cast<char>(c));
}

void Scan(uint8_t scan, std::vector<std::string>& keys) {
  keys.push_back(pc::ExtendedKey(static_cast<char>(scan)));
}

/// The scan code of Alt with a key of the US layout, given by its ASCII code; 0 if none.
uint8_t AltScan(uint8_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0': case ')': return 129;
    case '!': return 120;
    case '@': return 121;
    case '#': return 122;
    case '$': return 123;
    case '%': return 124;
    case '^': return 125;
    case '&': return 126;
    case '*': return 127;
    case '(': return 128;
    case '-': case '_': return 130;
    case '=': case '+': return 131;
    case '[': case '{': return kAltLeftBracket;
    case ']': case '}': return kAltRightBracket;
    case ';': case ':': return 39;
    case '\'': case '"': return 40;
    case '`': case '~': return 41;
    case '\\': case '|': return 43;
    case ',': case '<': return 51;
    case '.': case '>': return 52;
    case '/': case '?': return 53;
    default: return 0;
  }
}

/// F1-F12 with modifiers; Alt wins over Ctrl over Shift, as on the PC.
void FunctionKey(int n, int modifiers, std::vector<std::string>& keys) {
  bool alt = modifiers & (kAlt | kMeta);
  bool ctrl = modifiers & kCtrl;
  bool shift = modifiers & kShift;
  int scan;
  if (n <= 10)
    scan = alt ? 103 + n : ctrl ? 93 + n : shift ? 83 + n : 58 + n;
  else
    scan = (alt ? 139 : ctrl ? 137 : shift ? 135 : 133) + (n - 11);
  Scan(static_cast<uint8_t>(scan), keys);
}

void NavKey(Nav nav, int modifiers, std::vector<std::string>& keys) {
  const NavScan& s = kNavScan[nav];
  Scan(modifiers & (kAlt | kMeta) ? s.alt : modifiers & kCtrl ? s.ctrl : s.plain, keys);
}

/// The cursor and function keys that end a CSI or SS3 sequence in a letter.
bool LetterKey(uint8_t final, int modifiers, std::vector<std::string>& keys) {
  switch (final) {
    case 'A': NavKey(kUp, modifiers, keys); return true;
    case 'B': NavKey(kDown, modifiers, keys); return true;
    case 'C': NavKey(kRight, modifiers, keys); return true;
    case 'D': NavKey(kLeft, modifiers, keys); return true;
    case 'H': NavKey(kHome, modifiers, keys); return true;
    case 'F': NavKey(kEnd, modifiers, keys); return true;
    case 'P': case 'Q': case 'R': case 'S':
      FunctionKey(final - 'P' + 1, modifiers, keys);
      return true;
    default: return false;
  }
}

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
      if (!bare) break;
      if (alt_) Char(kEsc, keys);
      if (state_ == State::kCsi)
        Scan(kAltLeftBracket, keys);
      else if (state_ == State::kSs3)
        Scan(kAltO, keys);
      else
        Scan(dcs_ ? kAltP : kAltRightBracket, keys);
      break;
    case State::kUtf8:
      AltKey(utf8_lead_ & 0x7F, keys);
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
  } else if (b == 0x7F || b == 0x08) {
    Char(0x08, keys);
  } else if (b < 0x80) {
    Char(b, keys);
  } else {
    HighByte(b, keys);
  }
}

void KeyDecoder::HighByte(uint8_t b, std::vector<std::string>& keys) {
  if (b >= 0xC2 && b <= 0xF4) {
    utf8_lead_ = b;
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (b < 0xE0) {
      utf8_need_ = 1;
      utf8_code_ = b & 0x1F;
    } else if (b < 0xF0) {
      utf8_need_ = 2;
      utf8_code_ = b & 0x0F;
      if (b == 0xE0) utf8_low_ = 0xA0;   // no overlong forms
      if (b == 0xED) utf8_high_ = 0x9F;  // no surrogates
    } else {
      utf8_need_ = 3;
      utf8_code_ = b & 0x07;
      if (b == 0xF0) utf8_low_ = 0x90;
      if (b == 0xF4) utf8_high_ = 0x8F;  // nothing past U+10FFFF
    }
    state_ = State::kUtf8;
    return;
  }
  // Bytes that no UTF-8 text holds here: 8-bit introducers of a sequence, or a
  // key pressed with a meta key that sets the top bit.
  switch (b) {
    case 0x9B: BeginSequence(State::kCsi, false, true); return;
    case 0x8F: BeginSequence(State::kSs3, false, true); return;
    case 0x90: BeginSequence(State::kString, false, true); dcs_ = true; return;
    case 0x9D: BeginSequence(State::kString, false, true); return;
    default: break;
  }
  if (b >= 0xA0) AltKey(b & 0x7F, keys);
}

void KeyDecoder::Utf8(uint8_t b, std::vector<std::string>& keys) {
  if (b >= utf8_low_ && b <= utf8_high_) {
    utf8_code_ = (utf8_code_ << 6) | (b & 0x3F);
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (--utf8_need_ == 0) {
      state_ = State::kGround;
      UnicodeKey(utf8_code_, keys);
    }
    return;
  }
  // Not a character after all: the first byte was a meta key.
  state_ = State::kGround;
  AltKey(utf8_lead_ & 0x7F, keys);
  Ground(b, keys);
}

void KeyDecoder::UnicodeKey(char32_t code_point, std::vector<std::string>& keys) {
  uint8_t byte = UnicodeToCp437(code_point);
  // A pasted arrow or note glyph is text, not ESC, Enter or Backspace.
  if (byte < 0x20 || byte == 0x7F) byte = '?';
  Char(byte, keys);
}

void KeyDecoder::AltKey(uint8_t c, std::vector<std::string>& keys) {
  if (c == 0x7F || c == 0x08) {
    Scan(kAltBackspace, keys);
  } else if (c == '\r' || c == '\n') {
    Scan(kAltEnter, keys);
  } else if (c == '\t') {
    Scan(kAltTab, keys);
  } else if (c == ' ') {
    Char(' ', keys);  // the PC gives a plain space for Alt-Space
  } else if (uint8_t scan = AltScan(c)) {
    Scan(scan, keys);
  }
}

void KeyDecoder::Escape(uint8_t b, std::vector<std::string>& keys) {
  state_ = State::kGround;
  switch (b) {
    case kEsc: state_ = State::kEscapeEscape; return;
    case '[': BeginSequence(State::kCsi, false, false); return;
    case 'O': BeginSequence(State::kSs3, false, false); return;
    case 'P': BeginSequence(State::kString, false, false); dcs_ = true; return;
    case ']': BeginSequence(State::kString, false, false); return;
    case '\r': case '\n': case '\t': case 0x7F: case 0x08: AltKey(b, keys); return;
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
  dcs_ = false;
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

int KeyDecoder::Param(int index, int fallback) const {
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
  if (b == '$' && param_count_ > 0 && !intermediate_ && !private_) {
    // rxvt ends a shifted editing or function key with '$'.
    state_ = State::kGround;
    if (!malformed_) TildeKey(Param(0, 0), Modifiers(1) | kShift, keys);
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
    case '^':  // rxvt: Ctrl with an editing or function key
      if (param_count_ == 1) TildeKey(Param(0, 0), Modifiers(1) | kCtrl, keys);
      return;
    case '@':  // rxvt: Ctrl and Shift
      if (param_count_ == 1) TildeKey(Param(0, 0), Modifiers(1) | kCtrl | kShift, keys);
      return;
    case 'u':  // a key by its code (kitty's keyboard protocol and its followers)
      CodeKey(Param(0, 0), Modifiers(Param(1, 1)), keys);
      return;
    case 'Z':
      Scan(kShiftTab, keys);
      return;
    default:
      // Keys send 1 or nothing as the first parameter; a report such as the
      // cursor position's is not a key. Anything else (focus I and O, ...) is dropped.
      if (Param(0, 1) == 1) LetterKey(final, Modifiers(Param(1, 1)), keys);
      return;
  }
}

void KeyDecoder::TildeKey(int code, int modifiers, std::vector<std::string>& keys) {
  switch (code) {
    case 1: case 7: NavKey(kHome, modifiers, keys); return;
    case 2: NavKey(kInsert, modifiers, keys); return;
    case 3: NavKey(kDelete, modifiers, keys); return;
    case 4: case 8: NavKey(kEnd, modifiers, keys); return;
    case 5: NavKey(kPageUp, modifiers, keys); return;
    case 6: NavKey(kPageDown, modifiers, keys); return;
    case 11: case 12: case 13: case 14: case 15: FunctionKey(code - 10, modifiers, keys); return;
    case 17: case 18: case 19: case 20: case 21: FunctionKey(code - 11, modifiers, keys); return;
    case 23: case 24: FunctionKey(code - 12, modifiers, keys); return;
    case 27:  // xterm's modifyOtherKeys: 27 ; modifiers ; code ~
      CodeKey(Param(2, 0), Modifiers(Param(1, 1)), keys);
      return;
    default:  // paste markers 200 and 201, F13 and up, unknown keys
      return;
  }
}

void KeyDecoder::CodeKey(int code, int modifiers, std::vector<std::string>& keys) {
  bool alt = modifiers & (kAlt | kMeta);
  switch (code) {
    case 13: alt ? Scan(kAltEnter, keys) : Char('\r', keys); return;
    case 27: alt ? Scan(kAltEsc, keys) : Char(kEsc, keys); return;
    case 8: case 127: alt ? Scan(kAltBackspace, keys) : Char(0x08, keys); return;
    case 9:
      if (alt) Scan(kAltTab, keys);
      else if (modifiers & kShift) Scan(kShiftTab, keys);
      else Char('\t', keys);
      return;
    default: break;
  }
  if (code >= 0x20 && code < 0x7F) {
    auto c = static_cast<uint8_t>(code);
    if (alt) {
      AltKey(c, keys);
    } else if (modifiers & kCtrl) {
      if (c >= 0x40) Char(c & 0x1F, keys);
      else if (c == ' ' || c == '2') Char(0, keys);
    } else if ((modifiers & kShift) && c >= 'a' && c <= 'z') {
      Char(static_cast<uint8_t>(c - 'a' + 'A'), keys);
    } else {
      Char(c, keys);
    }
    return;
  }
  // Other characters by their code point; the private-use codes of the protocol's
  // own function keys and the control codes are dropped.
  bool private_use = code >= 0xE000 && code <= 0xF8FF;
  if (code >= 0xA0 && !private_use && !alt) UnicodeKey(static_cast<char32_t>(code), keys);
}

void KeyDecoder::LinuxFunction(uint8_t b, std::vector<std::string>& keys) {
  state_ = State::kGround;
  if (b >= 'A' && b <= 'E') {
    FunctionKey(b - 'A' + 1, Modifiers(1), keys);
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
  if (LetterKey(final, modifiers, keys)) return;
  // The keypad in application mode.
  if (final == 'M') {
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
