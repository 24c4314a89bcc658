#pragma once
// The faults a caller would meet in a question file, each with the line where
// it stands. The file is split into lines as the door splits it (CR LF, a bare
// LF or CR; a Ctrl-Z ends it) and read six lines to a record as the door reads
// it; where a record has more or fewer lines, the check finds where the next
// one begins and goes on from there, so that one slip is told once.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/question_file.h"
#include "tools/line_stream.h"

namespace tools {

/// What is wrong, and the line where it stands (from 1).
struct Fault {
  size_t line = 0;
  std::string text;
};

/// The longest text the door centres on its 80 columns.
inline constexpr size_t kLongestCentredLine = 78;
/// The most questions one file plays: the record numbered 200 closes the cycle.
inline constexpr int kMostQuestions = static_cast<int>(game::kCycleEndNumber) - 1;

/// The lines of a question record, in file order.
enum class RecordLine { kNumber, kQuestion, kChoices1, kChoices2, kAnswer, kKey };

/// A fault of one line of a question record.
struct LineFault {
  RecordLine line;
  std::string text;
};

/// The faults of a question's own lines: what the caller is shown (empty,
/// too long to centre, choice lines without their markers, bytes a terminal
/// would act on) and a key no reply can match. The number and its place,
/// and text written in UTF-8, are the file's business.
[[nodiscard]] std::vector<LineFault> QuestionFaults(const game::QuestionRecord& record);

/// The lines of a question a caller is shown, each trimmed as the door trims it.
struct ShownLines {
  std::string_view question, choices1, choices2, answer;
};

/// Of those, the faults of what the caller is shown (empty, too long to
/// centre, in the order of the lines; the second choice line only when the
/// question has four choices): all QuestionFaults finds in a question the
/// build lays out, whose lines hold no control byte and whose markers and key
/// it writes itself.
[[nodiscard]] std::vector<LineFault> ShownFaults(const ShownLines& lines, bool two_choice);

/// Where faults go as they are found.
using Tell = std::function<void(const Fault&)>;

/// Checks a question file read a line at a time (its ends the door's), in
/// bounded memory: each fault goes to `tell` as it is found, in the order of
/// the lines but for the two only the end shows (questions after record
/// 200, no record 200), told last. Returns the file's lines.
size_t CheckQuestionLines(LineStream& in, const Tell& tell);

/// Every fault of a question file, in the order of its lines; none for a
/// sound file.
[[nodiscard]] std::vector<Fault> CheckQuestionFile(std::string_view bytes);

/// True for a number line the door reads as it looks: digits, maybe with
/// spaces around them.
bool PlainNumber(std::string_view line);

}  // namespace tools
