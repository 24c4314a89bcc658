/*
 * Converts between code points and UTF-8: one function appends a code point's bytes to a string,
 * and the reader decodes one byte per call, keeping the partial code and the range allowed for the
 * next byte between calls.
 */
#include "pc/utf8.h"

namespace pc {

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC comes here: its top 4 bits, then two groups of 6, give E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Utf8Reader::Step Utf8Reader::Feed(uint8_t byte) {
  if (need_ > 0) {
    if (byte < low_ || byte > high_) {
      // The offending byte is not decoded in this call; with need_ at 0, the next call takes its
      // byte as a start.
      need_ = 0;
      return Step::kCutShort;
    }
    code_ = (code_ << 6) | (byte & 0x3F);
    // Only the byte right after the lead can have a narrowed range; later ones get the full 80 to
    // BF.
    low_ = 0x80;
    high_ = 0xBF;
    return --need_ == 0 ? Step::kChar : Step::kMore;
  }
  lead_ = byte;
  if (byte < 0x80) {
    code_ = byte;
    return Step::kChar;
  }
  if (byte < 0xC2 || byte > 0xF4) return Step::kBadStart;  // C0 and C1 could only start overlong forms
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0xE0) {
    need_ = 1;
    code_ = byte & 0x1F;
  } else if (byte < 0xF0) {
    need_ = 2;
    code_ = byte & 0x0F;
    if (byte == 0xE0) low_ = 0xA0;   // below U+0800: overlong
    if (byte == 0xED) high_ = 0x9F;  // U+D800 and up: surrogates
  } else {
    need_ = 3;
    code_ = byte & 0x07;
    if (byte == 0xF0) low_ = 0x90;   // below U+10000: overlong
    if (byte == 0xF4) high_ = 0x8F;  // past U+10FFFF
  }
  return Step::kMore;
}

}  // namespace pc
