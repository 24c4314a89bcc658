#include "tools/fault_report.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace tools {

void Join(std::string& text, std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  text.clear();
  text.reserve(size);
  for (std::string_view piece : pieces) text += piece;
}

std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  Join(text, pieces);
  return text;
}

std::string Plural(uint64_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// How many bytes `a` and `b` have alike from their start, eight compared at a time.
size_t AlikeLength(std::string_view a, std::string_view b) {
  const size_t most = std::min(a.size(), b.size());
  size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= most; n += 8) {
      uint64_t x, y;
      std::memcpy(&x, a.data() + n, 8);
      std::memcpy(&y, b.data() + n, 8);
      if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

/// Where the digits from `i` on end.
size_t PastDigits(std::string_view text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

}  // namespace

bool SameKind(std::string_view a, std::string_view b) {
  // The stretch the two have alike passes at once. Where they part, they go
  // on only inside a number: a digit before the parting (the same on both),
  // or a digit on each side; the rest of the number passes on each.
  size_t i = 0, j = 0;
  for (;;) {
    const size_t alike = AlikeLength(a.substr(i), b.substr(j));
    i += alike;
    j += alike;
    if (i == a.size() && j == b.size()) return true;
    const bool in_number =
        (alike > 0 && IsDigit(a[i - 1])) || (i < a.size() && j < b.size() && IsDigit(a[i]) && IsDigit(b[j]));
    if (!in_number) return false;
    i = PastDigits(a, i);
    j = PastDigits(b, j);
  }
}

FaultReport::FaultReport(std::ostream& out, std::string file_name, Shown shown, std::string unit)
    : out_(out), file_name_(std::move(file_name)), shown_(std::move(shown)), unit_(std::move(unit)) {}

void FaultReport::Tell(size_t first, size_t last, const std::string& text) {
  // Place 0 is the file as a whole.
  if (first != 0) {
    out_ << file_name_ << (unit_.empty() ? ":" : ": " + unit_ + (first == last ? " " : "s ")) << first;
    if (last != first) out_ << "-" << last;
  } else {
    out_ << file_name_;
  }
  out_ << ": " << (shown_ ? shown_(text) : text) << "\n";
}

void FaultReport::Add(const Fault& fault) {
  ++count_;
  if (count_ > 1 && SameKind(fault.text, first_)) {
    if (more_++ == 0) second_line_ = fault.line;
    last_ = fault;
    return;
  }
  Flush();
  first_ = fault.text;
  Tell(fault.line, fault.line, fault.text);
}

void FaultReport::Flush() {
  if (more_ == 1) Tell(last_.line, last_.line, last_.text);
  if (more_ > 1) Tell(second_line_, last_.line, std::to_string(more_) + " more of this kind, the last: " + last_.text);
  more_ = 0;
}

}  // namespace tools
