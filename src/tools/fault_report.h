#pragma once
// The faults of a file as the tool tells them, one line each as they come,
// "FILE:LINE: what": a run of faults of one kind (the same words, the
// numbers aside) is told by its first and then as one range, so a file of a
// million faulty records is a few lines, and nothing waits in memory.

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "tools/question_check.h"

namespace tools {

class FaultReport {
 public:
  /// How a fault's text reaches the terminal (code page 437 shown as UTF-8, say).
  using Shown = std::function<std::string(const std::string&)>;

  FaultReport(std::ostream& out, std::string file_name, Shown shown = {});
  ~FaultReport() { Flush(); }

  void Add(const Fault& fault);
  /// Tells the run still open.
  void Flush();
  /// Every fault added.
  size_t count() const { return count_; }

 private:
  void Tell(const std::string& lines, const std::string& text);

  std::ostream& out_;
  std::string file_name_;
  Shown shown_;
  size_t count_ = 0;
  // The run that is open: its kind, and the faults after its first.
  std::string kind_;
  size_t more_ = 0;
  size_t second_line_ = 0;
  Fault last_;
};

/// A fault's kind: its text with every run of digits as "#".
std::string FaultKind(const std::string& text);

}  // namespace tools
