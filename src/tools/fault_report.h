#pragma once
// The faults of a file as the tool tells them, one line each as they come,
// "FILE:LINE: what": a run of faults of one kind (the same words, the
// numbers aside) is told by its first and then as one range, so a file of a
// million faulty records is a few lines, and nothing waits in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/question_check.h"

namespace tools {

class FaultReport {
 public:
  /// How a fault's text reaches the terminal (code page 437 shown as UTF-8, say).
  using Shown = std::function<std::string(const std::string&)>;

  /// `unit` names what the places count when they are not lines: "result"
  /// gives "FILE: result 7: what" and "FILE: results 8-12: ...".
  FaultReport(std::ostream& out, std::string file_name, Shown shown = {}, std::string unit = {});
  ~FaultReport() { Flush(); }

  void Add(const Fault& fault);
  /// Tells the run still open.
  void Flush();
  /// Every fault added.
  size_t count() const { return count_; }

 private:
  void Tell(size_t first, size_t last, const std::string& text);

  std::ostream& out_;
  std::string file_name_;
  Shown shown_;
  std::string unit_;
  size_t count_ = 0;
  // The run that is open: its first fault's text, and the faults after it.
  std::string first_;
  size_t more_ = 0;
  size_t second_line_ = 0;
  Fault last_;
};

/// The pieces one after another, made in one allocation: for fault texts
/// built by the million.
std::string Joined(std::initializer_list<std::string_view> pieces);
/// The same into `text`, whose room is reused.
void Join(std::string& text, std::initializer_list<std::string_view> pieces);

/// A count and its noun: "1 fault", "2 faults".
std::string Plural(uint64_t count, const char* one, const char* more);

/// True when two faults are of one kind: their texts the same but for their
/// numbers (each run of digits).
bool SameKind(std::string_view a, std::string_view b);

}  // namespace tools
