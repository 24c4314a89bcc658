#include "tools/fault_report.h"

#include <utility>

namespace tools {

std::string Plural(uint64_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

bool SameKind(std::string_view a, std::string_view b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      while (i < a.size() && digit(a[i])) ++i;
      while (j < b.size() && digit(b[j])) ++j;
    } else if (a[i++] != b[j++]) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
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
