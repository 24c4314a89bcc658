#include "tools/fault_report.h"

#include <utility>

namespace tools {

std::string FaultKind(const std::string& text) {
  std::string kind;
  kind.reserve(text.size());
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit) kind.push_back(c);
    else if (kind.empty() || kind.back() != '#') kind.push_back('#');
  }
  return kind;
}

FaultReport::FaultReport(std::ostream& out, std::string file_name, Shown shown)
    : out_(out), file_name_(std::move(file_name)), shown_(std::move(shown)) {}

void FaultReport::Tell(const std::string& lines, const std::string& text) {
  out_ << file_name_ << ":" << lines << ": " << (shown_ ? shown_(text) : text) << "\n";
}

void FaultReport::Add(const Fault& fault) {
  ++count_;
  std::string kind = FaultKind(fault.text);
  if (count_ > 1 && kind == kind_) {
    if (more_++ == 0) second_line_ = fault.line;
    last_ = fault;
    return;
  }
  Flush();
  kind_ = std::move(kind);
  Tell(std::to_string(fault.line), fault.text);
}

void FaultReport::Flush() {
  if (more_ == 1) Tell(std::to_string(last_.line), last_.text);
  if (more_ > 1)
    Tell(std::to_string(second_line_) + "-" + std::to_string(last_.line),
         std::to_string(more_) + " more faults of this kind, the last: " + last_.text);
  more_ = 0;
}

}  // namespace tools
