/*
 * Turns texts in HTML entities, percent-encoding or base64 into plain bytes, and tells from a
 * record's type and question which of the three it is in. DecodeText picks the decoder, and
 * DecodeTextInto does the same into a caller's string with a short way for texts that have nothing
 * to decode. The HTML decoder cannot fail, as it leaves what it cannot read; the other two give
 * nothing for a malformed text. Percent-encoding and base64 can yield any bytes, so the result is
 * not known to be UTF-8 here.
 */
#include "tools/text_decoding.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>

#include "pc/utf8.h"

namespace tools {

namespace {

/// The longest entity name looked up (HTML's longest is 8 letters).
constexpr size_t kLongestEntityName = 32;

// The value, or -1 for any other character, so callers test and convert with the same call.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The code point of an entity's name (without & and ;), or 0 for none.
char32_t EntityValue(std::string_view name) {
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep the sum within 32 bits, even for FFFFFFFF; the range check after
    // the loop relies on that. Leading zeros count as digits.
    if (digits.empty() || digits.size() > 8) return 0;
    uint32_t value = 0;
    for (char c : digits) {
      int d = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (d < 0) return 0;
      // "#233" goes 2, 23, 233 and "#xE9" goes 14, then 14 * 16 + 9 = 233: both are U+00E9.
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    // No surrogate, nothing past Unicode: those are no characters.
    return value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? 0 : value;
  }
  // The library takes a string that ends in NUL, which a view into a longer text does not give.
  const std::string text(name);
  const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(text.c_str()));
  return entity ? entity->value : 0;
}

}  // namespace

// The match is exact, capitals included, and no name gives kDetect.
std::optional<TextEncoding> TextEncodingNamed(std::string_view name) {
  if (name == "default" || name == "html") return TextEncoding::kHtml;
  if (name == "url3986") return TextEncoding::kUrl3986;
  if (name == "base64") return TextEncoding::kBase64;
  return std::nullopt;
}

std::string DecodeHtmlEntities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // The text between ampersands goes as it is, a run at a time.
  for (size_t i = 0, amp; i < text.size(); i = amp + 1) {
    // With no ampersand left, find gives npos; min turns it into the text's end, so the last run
    // is copied and the loop stops.
    amp = std::min(text.find('&', i), text.size());
    out.append(text, i, amp - i);
    if (amp == text.size()) break;
    const size_t end = text.find(';', amp + 1);
    // The limit keeps a stray ampersand from being paired with a semicolon far away in the
    // sentence.
    if (end != std::string_view::npos && end - amp - 1 <= kLongestEntityName) {
      if (char32_t value = EntityValue(text.substr(amp + 1, end - amp - 1))) {
        pc::AppendUtf8(value, out);
        // Going on after the semicolon decodes a text once only: "&amp;eacute;" becomes "&eacute;"
        // and stays so.
        amp = end;
        continue;
      }
    }
    // Only the ampersand is used up, so an entity right behind it is still found: "&&amp;" gives
    // "&&".
    out.push_back('&');
  }
  return out;
}

std::optional<std::string> DecodeUrl3986(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // The length is tested first, as the digits are read only if both are there: "%4" stops here.
    // One bad escape refuses the whole text. A plus sign is no escape and stays a plus.
    if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0) return std::nullopt;
    out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
    i += 2;
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  // An empty text passes and decodes to an empty one.
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is recognised in the last group alone; an equals sign anywhere else has no value and
    // refuses the text.
    const size_t padding = !last ? 0 : text[i + 2] == '=' && text[i + 3] == '=' ? 2 : text[i + 3] == '=' ? 1 : 0;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int v = k >= 4 - padding ? 0 : value(text[i + k]);
      if (v < 0) return std::nullopt;
      // Four values of 6 bits make 24 bits. "aGk=" has 26, 6, 36 and a 0 for the padding, which is
      // 0x686900: the bytes of "hi".
      group = group << 6 | static_cast<uint32_t>(v);
    }
    // The high byte goes first, and each padding sign takes one byte off the end.
    for (size_t k = 0; k < 3 - padding; ++k) out.push_back(static_cast<char>(group >> (16 - 8 * k) & 0xFF));
  }
  return out;
}

void DropInvisibles(std::string& utf8) {
  // Their UTF-8 forms: U+00AD; U+200B to U+200F; U+2060; U+FEFF.
  static constexpr std::string_view kInvisible[] = {"\xC2\xAD", "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D",
                                                    "\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x81\xA0", "\xEF\xBB\xBF"};
  // Each form's first byte is at least 0xC2: only there is one looked for.
  size_t kept = 0;
  // Moves the kept bytes forward within the string. kept never passes i, so nothing is overwritten
  // before it is read: in "a", soft hyphen, "b", the b moves from index 3 to 1.
  for (size_t i = 0; i < utf8.size();) {
    // Other characters begin with these bytes too, so the whole form is compared; their later
    // bytes are below 0xC2 and are simply copied.
    if (static_cast<unsigned char>(utf8[i]) >= 0xC2) {
      const std::string_view rest = std::string_view(utf8).substr(i);
      const auto invisible = std::find_if(std::begin(kInvisible), std::end(kInvisible),
                                          [&](std::string_view form) { return rest.starts_with(form); });
      if (invisible != std::end(kInvisible)) {
        i += invisible->size();
        continue;
      }
    }
    utf8[kept++] = utf8[i++];
  }
  // Cuts off the old bytes left behind the last one kept.
  utf8.resize(kept);
}

std::string WithoutInvisibles(std::string_view utf8) {
  std::string text(utf8);
  DropInvisibles(text);
  return text;
}

std::optional<std::string> DecodeText(std::string_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUrl3986: return DecodeUrl3986(text);
    case TextEncoding::kBase64: return DecodeBase64(text);
    // Takes in kDetect as well as kHtml.
    default: return DecodeHtmlEntities(text);
  }
}

bool DecodeTextInto(std::string_view text, TextEncoding encoding, std::string& out) {
  // Most texts hold nothing to decode, and go as they are.
  const char mark = encoding == TextEncoding::kUrl3986 ? '%' : '&';
  // Base64 has no mark that shows it, so it always goes to its decoder. Here too kDetect counts as
  // HTML.
  if (encoding != TextEncoding::kBase64 && text.find(mark) == std::string_view::npos) {
    out.assign(text);
    return true;
  }
  std::optional<std::string> decoded = DecodeText(text, encoding);
  // On a failure, out keeps what it held before.
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

TextEncoding DetectEncoding(std::string_view type, std::string_view question) {
  // Base64 is tried first: "bXVsdGlwbGU=" decodes to "multiple". The plain word "multiple" would
  // decode as well, but to six other bytes, so it is not mistaken for base64.
  for (std::string_view name : {"multiple", "boolean"})
    if (DecodeBase64(type) == std::optional<std::string>(name)) return TextEncoding::kBase64;
  if (type != "multiple" && type != "boolean") return TextEncoding::kDetect;
  // A space settles it before any percent sign is looked at, so "Is 50%25 half?" counts as HTML.
  if (question.find(' ') != std::string_view::npos) return TextEncoding::kHtml;
  // A percent sign without two hexadecimal digits, as in "100%", is passed over and the search
  // goes on.
  for (size_t at = question.find('%'); at != std::string_view::npos; at = question.find('%', at + 1))
    if (at + 2 < question.size() && HexDigit(question[at + 1]) >= 0 && HexDigit(question[at + 2]) >= 0)
      return TextEncoding::kUrl3986;
  // A question such as "Mars" reads the same in both encodings. PackMaker::Decode asks again with
  // the next record as long as the answer is kDetect.
  return TextEncoding::kDetect;
}

}  // namespace tools
