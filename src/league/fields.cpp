/*
 * Splits the bodies of league files into lines and fields, checks the fields and writes them. The
 * free functions are strict, taking only the one form that their counterparts write, and
 * LineReader builds on them. A reader calls Take for a line and then the field methods on the line
 * taken; a field method that fails records a fault and returns an empty or zero value. From the
 * first fault on, AtEnd is true and Take gives false, so callers need to ask only once, through
 * Finish.
 */
#include "league/fields.h"

#include <algorithm>

#include "league/keys.h"

namespace league {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Takes an unsigned char so that bytes from 128 up, which may be negative as a char, are not
// mistaken for control codes.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

// Accepts one case of letters only, capitals for escapes and small ones for keys, so that a value
// has one spelling. -1 is no digit.
int HexValue(char c, bool capitals) {
  if (c >= '0' && c <= '9') return c - '0';
  if (capitals && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (!capitals && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EscapeField(std::string_view text) {
  std::string field;
  field.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (!NeedsEscape(c)) {
      field += ch;
      continue;
    }
    field += '%';
    // High half first: a tab (9) becomes %09, the per cent sign (0x25) becomes %25.
    field += kHexDigits[c >> 4];
    field += kHexDigits[c & 15];
  }
  return field;
}

std::optional<std::string> UnescapeField(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c != '%') {
      if (NeedsEscape(c)) return std::nullopt;
      text += field[i];
      continue;
    }
    // Two digits must follow the sign. In "%0" the size is 2 and i + 2 is 2, so it is refused
    // before field[i + 2] is read.
    if (i + 2 >= field.size()) return std::nullopt;
    int high = HexValue(field[i + 1], true), low = HexValue(field[i + 2], true);
    if (high < 0 || low < 0) return std::nullopt;
    unsigned char byte = static_cast<unsigned char>(high * 16 + low);
    // %41 would be A, which is written plain, so it is refused: otherwise one text would have two
    // forms.
    if (!NeedsEscape(byte)) return std::nullopt;
    text += static_cast<char>(byte);
    i += 2;
  }
  return text;
}

std::optional<std::vector<std::string_view>> BodyLines(std::string_view body) {
  std::vector<std::string_view> lines;
  if (body.empty()) return lines;
  if (body.back() != '\n' || body.find('\r') != std::string_view::npos) return std::nullopt;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    // The views point into body, which must outlive them. "a\nb\n" gives "a" and "b", with no
    // empty line after the last LF.
    lines.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// There is at least one field, even for an empty line, so Word may take the first unasked.
// "a\t\tb" gives three, the middle one empty.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::string JoinLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    line += fields[i];
  }
  line += '\n';
  return line;
}

std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t most) {
  // 19 digits hold at most 9999999999999999999, which is under 2^64, so the sum below cannot
  // overflow before it is compared with most. "0" passes, "007" does not.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kLower[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    hex += kLower[c >> 4];
    hex += kLower[c & 15];
  }
  return hex;
}

std::optional<std::string> BytesOfHex(std::string_view hex, size_t size) {
  if (hex.size() != size * 2) return std::nullopt;
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    int high = HexValue(hex[2 * i], false), low = HexValue(hex[2 * i + 1], false);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The lines are views into body, so the body must live as long as the reader.
LineReader::LineReader(std::string_view body) {
  std::optional<std::vector<std::string_view>> lines = BodyLines(body);
  if (!lines) {
    fault_ = "its lines are not ended as they should be";
    return;
  }
  lines_ = std::move(*lines);
}

std::string_view LineReader::Word() const { return AtEnd() ? std::string_view() : SplitFields(lines_[next_])[0]; }

// Another word is no fault, only a false, which lets callers try optional lines and loop over
// repeated ones. The right word with the wrong number of fields is a fault. Field 0 is the word
// itself, hence count + 1.
bool LineReader::Take(std::string_view word, size_t count) {
  if (AtEnd() || Word() != word) return false;
  fields_ = SplitFields(lines_[next_]);
  if (fields_.size() != count + 1) return Fail("a " + std::string(word) + " line with the wrong number of fields");
  ++next_;
  return true;
}

// The field index is not checked, here or in the other field methods: i must be within the count
// given to the Take that succeeded. The length is measured after unescaping, so %25 counts as one
// byte.
std::string LineReader::Text(size_t i, size_t most, bool plain) {
  std::optional<std::string> text = UnescapeField(fields_[i]);
  if (!text || text->empty() || text->size() > most) return Fail("a text field out of its form"), std::string();
  // A raw control code has already failed in UnescapeField; this finds those that came in as
  // escapes.
  auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
  if (plain && std::any_of(text->begin(), text->end(), control)) return Fail("a control code in a text"), std::string();
  return *text;
}

uint64_t LineReader::Number(size_t i, uint64_t most) {
  std::optional<uint64_t> value = ParseNumber(fields_[i], most);
  if (!value) return Fail("a number out of its form or range"), 0;
  return *value;
}

std::string LineReader::Tag(size_t i) {
  if (!IsBoardTag(fields_[i])) return Fail("a board tag out of its form"), std::string();
  return std::string(fields_[i]);
}

std::string LineReader::Key(size_t i) {
  std::optional<std::string> key = BytesOfHex(fields_[i], kPublicKeyBytes);
  if (!key) return Fail("a key out of its form"), std::string();
  return *key;
}

DayNumber LineReader::Day(size_t i) {
  std::optional<DayNumber> day = ParseDay(fields_[i]);
  if (!day) return Fail("a day out of its form"), 0;
  return *day;
}

std::optional<DayNumber> LineReader::OptionalDay(size_t i) {
  if (fields_[i] == "-") return std::nullopt;
  return Day(i);
}

bool LineReader::Flag(size_t i, std::string_view on, std::string_view off) {
  if (fields_[i] != on && fields_[i] != off) Fail("a word out of its form");
  return fields_[i] == on;
}

// Returns false so that a caller can fail and return in one statement. Later faults may only
// follow from the first, so they are dropped.
bool LineReader::Fail(std::string why) {
  if (fault_.empty()) fault_ = std::move(why);
  return false;
}

const std::string& LineReader::Finish() {
  if (fault_.empty() && next_ < lines_.size()) fault_ = "a line this program does not know";
  return fault_;
}

}  // namespace league
