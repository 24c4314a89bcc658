/*
 * Turns numbers into text in BASIC's form and text back into numbers. The two floating-point
 * overloads share one formatter and differ in digits and exponent letter. The reader is lenient
 * and stops at the first odd character, so "12abc" reads as 12; the separate syntax check refuses
 * such text.
 */
#include "door/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "pc/text.h"

namespace door {

namespace {

/// Formats with the given significant digits the way BASIC prints numbers:
/// no leading zero before the point, the exponent marked with `exponent_mark`.
std::string Format(double value, int digits, char exponent_mark) {
  char buf[64];
  // The sign is left out here and put back below, so the leading zero is at index 0 for negatives
  // too: -0.25 goes through "0.25" and ".25" to "-.25".
  std::snprintf(buf, sizeof buf, "%.*G", digits, std::fabs(value));
  std::string body = buf;
  if (body.size() > 1 && body[0] == '0' && body[1] == '.') body.erase(0, 1);
  size_t e = body.find('E');
  if (e != std::string::npos) body[e] = exponent_mark;
  bool negative = std::signbit(value) && value != 0;
  return (negative ? "-" : " ") + body;
}

}  // namespace

std::string NumberText(float value) { return Format(value, 7, 'E'); }

std::string NumberText(double value) { return Format(value, 16, 'D'); }

std::string NumberText(int32_t value) {
  return (value < 0 ? "" : " ") + std::to_string(value);
}

std::string NumberDigits(float value) {
  std::string text = NumberText(value);
  return text.front() == ' ' ? text.substr(1) : text;
}

double TextValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t first = i;
  bool point = false, nonzero_whole = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      // Overflow and underflow give the same conversion error; a nonzero digit before the point
      // tells them apart.
      if (c != '0' && !point) nonzero_whole = true;
    } else {
      break;
    }
  }
  // The digits are converted as one decimal, rounded once to the nearest
  // double, so "0.3" reads as 0.3 and not as 3 times 0.1.
  double value = 0;
  // The sign is already consumed, so an empty range or a lone point fails to convert and gives 0.
  auto [end, error] = std::from_chars(text.data() + first, text.data() + i, value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range)
    value = nonzero_whole ? std::numeric_limits<double>::infinity() : 0;
  else if (error != std::errc{})
    value = 0;
  return negative ? -value : value;
}

int32_t WholeNumber(double value) {
  double r = std::nearbyint(value);
  // Written as a negation so that NaN, which fails every comparison, lands here and never reaches
  // the cast.
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

bool IsNumberText(const std::string& text) {
  std::string_view number = pc::Trimmed(text);
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A sign or a point alone passes the loop but has no digit.
  return digit;
}

}  // namespace door
