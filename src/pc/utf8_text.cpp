#include "pc/utf8_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pc/cp437.h"
#include "pc/utf8.h"

namespace pc {

namespace {

/// The next character of `text` at `pos`: its code point and its length in
/// bytes, or a length of 0 for a malformed sequence.
struct Decoded {
  char32_t code_point = 0;
  size_t length = 0;
};

Decoded DecodeAt(std::string_view text, size_t pos) {
  Utf8Reader reader;
  for (size_t i = pos; i < text.size(); ++i) {
    switch (reader.Feed(static_cast<uint8_t>(text[i]))) {
      case Utf8Reader::Step::kChar: return {reader.code_point(), i - pos + 1};
      case Utf8Reader::Step::kMore: continue;
      case Utf8Reader::Step::kBadStart:
      case Utf8Reader::Step::kCutShort: return {};
    }
  }
  return {};  // the text ends inside the character
}

/// The plain forms of typographic punctuation that word processors put in.
const char* PlainForm(char32_t code_point) {
  switch (code_point) {
    case U'\u2018': case U'\u2019': case U'\u201A': case U'\u2032': return "'";
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u2033': return "\"";
    case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2212': return "-";
    case U'\u2026': return "...";
    default: return nullptr;
  }
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

/// C0, DEL and C1: the characters a terminal may act on rather than show.
bool IsControl(char32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F); }

/// The fault of the character `d` at `pos` in column `column`: not UTF-8, or a control character.
std::string CharacterFault(std::string_view utf8, size_t pos, size_t column, Decoded d) {
  if (d.length == 0)
    return "column " + std::to_string(column) + ": byte 0x" + Hex(static_cast<uint8_t>(utf8[pos]), 2) +
           " is not UTF-8 (save the file as UTF-8)";
  if (IsControl(d.code_point))
    return "column " + std::to_string(column) + ": control character 0x" + Hex(d.code_point, 2) +
           (d.code_point == '\t' ? " (a tab; use spaces)" : "");
  return {};
}

}  // namespace

std::string Utf8TextFault(std::string_view utf8) {
  if (PrintableAscii(utf8)) return {};
  size_t column = 1;
  for (size_t pos = 0; pos < utf8.size(); ++column) {
    Decoded d = DecodeAt(utf8, pos);
    if (std::string fault = CharacterFault(utf8, pos, column, d); !fault.empty()) return fault;
    pos += d.length;
  }
  return {};
}

std::string ShownText(std::string_view text) {
  if (PrintableAscii(text)) return std::string(text);
  std::string shown;
  for (size_t pos = 0; pos < text.size();) {
    Decoded d = DecodeAt(text, pos);
    if (d.length == 0 || IsControl(d.code_point)) shown += '?';
    else shown += text.substr(pos, d.length);
    pos += d.length == 0 ? 1 : d.length;
  }
  return shown;
}

Cp437Line Utf8LineToCp437(std::string_view utf8, size_t first_column) {
  Cp437Line line;
  size_t column = first_column;
  for (size_t pos = 0; pos < utf8.size(); ++column) {
    Decoded d = DecodeAt(utf8, pos);
    line.fault = CharacterFault(utf8, pos, column, d);
    if (!line.fault.empty()) return line;
    std::string glyph(utf8.substr(pos, d.length));
    pos += d.length;
    if (const char* plain = PlainForm(d.code_point)) {
      line.bytes += plain;
      continue;
    }
    uint8_t byte = UnicodeToCp437(d.code_point);
    // The code page's symbols for control bytes are no text for a caller.
    if ((byte == '?' && d.code_point != '?') || byte < 0x20 || byte == 0x7F) {
      line.fault = "column " + std::to_string(column) + ": \"" + glyph + "\" (U+" + Hex(d.code_point, 4) +
                   ") has no form in code page 437";
      return line;
    }
    line.bytes.push_back(static_cast<char>(byte));
  }
  return line;
}

size_t Utf8Columns(std::string_view utf8) {
  size_t columns = 0;
  for (char c : utf8) columns += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return columns;
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;

/// True when some byte fails: eight bytes at a time through `word_fails`,
/// the last eight overlapping the word before; fewer than eight one at a
/// time through `byte_fails`.
template <typename WordFails, typename ByteFails>
bool AnyFails(std::string_view bytes, WordFails word_fails, ByteFails byte_fails) {
  const size_t size = bytes.size();
  if (size < 8) {
    for (char c : bytes)
      if (byte_fails(static_cast<uint8_t>(c))) return true;
    return false;
  }
  uint64_t word;
  for (size_t i = 0; i + 8 < size; i += 8) {
    std::memcpy(&word, bytes.data() + i, 8);
    if (word_fails(word)) return true;
  }
  std::memcpy(&word, bytes.data() + size - 8, 8);
  return word_fails(word);
}

}  // namespace

bool PrintableAscii(std::string_view bytes) {
#if defined(__SSE2__)
  if (bytes.size() >= 16) {
    // Sixteen at a time where the processor has SSE2, the last sixteen
    // overlapping: taken as signed, a printable byte is above 0x1F and below
    // 0x7F, and one at 0x80 or above is below zero.
    auto printable = [](const char* p) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i ok = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
      return _mm_movemask_epi8(ok) == 0xFFFF;
    };
    for (size_t i = 0; i + 16 < bytes.size(); i += 16)
      if (!printable(bytes.data() + i)) return false;
    return printable(bytes.data() + bytes.size() - 16);
  }
#endif
  // A byte at 0x80 or above sets its high bit; below that, adding one sets it
  // for 0x7F alone, and taking 0x20 away borrows for a byte below 0x20 (the
  // lowest of them at least shows, whatever the borrow does above it).
  return !AnyFails(
      bytes, [](uint64_t w) { return ((w | (w + kOnes) | (w - 0x20 * kOnes)) & kHigh) != 0; },
      [](uint8_t c) { return c < 0x20 || c > 0x7E; });
}

bool HoldsUtf8(std::string_view bytes) {
  // Plain ASCII holds no multi-byte character.
  if (!AnyFails(
          bytes, [](uint64_t w) { return (w & kHigh) != 0; }, [](uint8_t c) { return c >= 0x80; }))
    return false;
  for (size_t pos = 0; pos < bytes.size(); ++pos)
    if (static_cast<uint8_t>(bytes[pos]) >= 0xC2 && DecodeAt(bytes, pos).length > 1) return true;
  return false;
}

}  // namespace pc
