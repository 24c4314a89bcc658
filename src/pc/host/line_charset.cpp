/*
 * Converts text between CP437 and UTF-8 and parses the name of a charset. Outgoing bytes go
 * through a table of Unicode values for the upper half; incoming UTF-8 is gathered a byte at a
 * time and looked up in the same table backwards. The decoder keeps its partial character between
 * calls, so a sequence may be split across reads.
 */
#include "pc/host/line_charset.h"

namespace host {

namespace {

/// Unicode of the CP437 characters 80h to FFh.
constexpr char16_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

uint8_t ToCp437(char32_t code) {
  if (code < 0x80) return static_cast<uint8_t>(code);
  for (int i = 0; i < 128; ++i)
    if (kHighHalf[i] == code) return static_cast<uint8_t>(0x80 + i);
  if (code == 0x03B2) return 0xE1;  // beta, which CP437 shares with sharp s
  if (code == 0x03BC) return 0xE6;  // mu, shared with the micro sign
  return '?';
}

// Three bytes are the longest form needed, since the table's 16-bit entries end at U+FFFF: CP437
// C4h is U+2500 and goes out as E2 94 80.
void AppendCode(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::optional<Charset> ParseCharset(std::string_view text) {
  // An empty setting means CP437; names match exactly, in lower case, and anything else gives
  // nullopt.
  if (text.empty() || text == "cp437") return Charset::kCp437;
  if (text == "utf8" || text == "utf-8") return Charset::kUtf8;
  return std::nullopt;
}

void AppendUtf8(uint8_t cp437, std::string& out) {
  if (cp437 < 0x80)
    out.push_back(static_cast<char>(cp437));
  else
    AppendCode(kHighHalf[cp437 - 0x80], out);
}

void Utf8Decoder::Feed(uint8_t byte, std::string& out) {
  if (remaining_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      code_ = (code_ << 6) | (byte & 0x3F);
      // Output comes only with the last continuation byte: E2 94 80 builds 2h, 94h, then 2500h,
      // and appends C4h.
      if (--remaining_ == 0) out.push_back(static_cast<char>(ToCp437(code_)));
      return;
    }
    // A sequence cut short: it stands for one unknown character.
    remaining_ = 0;
    // No return here: the byte that broke the sequence is still handled below as the start of a
    // new character.
    out.push_back('?');
  }
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
  } else if ((byte & 0xE0) == 0xC0) {
    code_ = byte & 0x1F;
    remaining_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    code_ = byte & 0x0F;
    remaining_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    // A well-formed four-byte character is U+10000 or above, past every table entry, so it is
    // taken whole and yields one '?'.
    code_ = byte & 0x07;
    remaining_ = 3;
  } else {
    out.push_back('?');  // a stray continuation byte or an invalid lead
  }
}

}  // namespace host
