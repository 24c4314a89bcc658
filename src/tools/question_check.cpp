#include "tools/question_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "pc/text.h"
#include "pc/text_reader.h"
#include "tools/fault_report.h"
#include "pc/utf8_text.h"

namespace tools {

namespace {

/// How many lines a record may have lost or gained for the check to find its end.
constexpr size_t kLongestSlip = 3;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

/// The questions `first` to `last` of a gap in the numbers, with their verb.
std::string Gap(int first, int last) {
  const std::string a = std::to_string(first), b = std::to_string(last);
  if (first == last) return "question " + a + " is";
  return "questions " + a + (last == first + 1 ? " and " : " to ") + b + " are";
}

/// A key line a reply can match: one digit from 1 to `last`.
bool IsKey(std::string_view line, char last = '4') { return line.size() == 1 && line[0] >= '1' && line[0] <= last; }

/// The lines of a question file from the one the check is at on, read as
/// the door reads them and kept only while the check may look back at them:
/// a record, and the few lines a slip may have moved its end by.
class LineWindow {
 public:
  explicit LineWindow(LineStream& in) : in_(in) {}

  /// True when line i (from 0) is in the file; reads on to it.
  bool Has(size_t i) {
    while (i >= base_ + kept_) {
      if (ended_) return false;
      StreamLine line;
      if (!in_.Next(line)) {
        ended_ = true;
        return false;
      }
      ring_[(base_ + kept_++) % kRing].assign(line.text);
    }
    return i >= base_;
  }
  /// Line i, which Has(i) has found.
  const std::string& operator[](size_t i) const { return ring_[i % kRing]; }
  /// Moves the record that starts at line `start` into `record` (its strings
  /// reused, with no copy) and forgets its lines.
  void TakeRecord(size_t start, game::QuestionRecord& record) {
    for (std::string* field : {&record.numberLine, &record.questionText, &record.choiceLine1, &record.choiceLine2,
                               &record.answerText, &record.correctKey})
      field->swap(ring_[start++ % kRing]);
    DropBefore(start);
  }
  /// Forgets the lines before i.
  void DropBefore(size_t i) {
    while (base_ < i && kept_ > 0) {
      ++base_;
      --kept_;
    }
  }
  /// The lines of the file, once Has has found its end.
  size_t count() const { return base_ + kept_; }

 private:
  static constexpr size_t kRing = 16;  // more than a record and its longest slip
  LineStream& in_;
  std::array<std::string, kRing> ring_;
  size_t base_ = 0;  // the first line kept
  size_t kept_ = 0;
  bool ended_ = false;
};

/// The lines of a record in file order.
std::array<const std::string*, game::kQuestionRecordLines> LinesOf(const game::QuestionRecord& record) {
  return {&record.numberLine, &record.questionText, &record.choiceLine1,
          &record.choiceLine2, &record.answerText,   &record.correctKey};
}

/// Which lines of a record are printable ASCII: no byte in them to look at
/// twice, for stray bytes or for UTF-8.
using PlainLines = std::array<bool, game::kQuestionRecordLines>;
PlainLines PlainLinesOf(const game::QuestionRecord& record) {
  PlainLines plain{};
  const auto lines = LinesOf(record);
  for (size_t k = 0; k < lines.size(); ++k) plain[k] = pc::PrintableAscii(*lines[k]);
  return plain;
}

/// The first control byte of a line that a caller's terminal would act on
/// (none in a `plain` one), or -1.
int StrayByte(std::string_view line, bool plain) {
  if (plain) return -1;
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return static_cast<unsigned char>(c);
  return -1;
}

std::string HexByte(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

/// Faults of a line the caller is shown centred, `shown` as the door trims it.
void ShownLineFaults(RecordLine which, const char* what, std::string_view shown, std::vector<LineFault>& out) {
  if (shown.empty()) out.push_back({which, std::string(what) + " is empty"});
  if (shown.size() > kLongestCentredLine)
    out.push_back({which, std::string(what) + " is " + std::to_string(shown.size()) +
                              " characters long; the door centres lines of " +
                              std::to_string(kLongestCentredLine) + " at most"});
}

/// A choice line (`shown` as the door trims it) begins with the first of its
/// two markers and holds the second after it.
void MarkerFaults(RecordLine which, const char* what, std::string_view shown, std::string_view first,
                  std::string_view second, std::vector<LineFault>& out) {
  if (!shown.starts_with(first) || shown.find(second, 2) == std::string::npos)
    out.push_back({which, std::string(what) + " must begin with " + Quoted(std::string(first)) + " and hold " +
                              Quoted(std::string(second))});
}

/// Numbers past any record's read as one value, so that a line of a hundred
/// digits stays a whole number the checks can count with.
constexpr int kPastAnyRecord = 1'000'000'000;

/// The number on a record's number line (a PlainNumber), at most kPastAnyRecord.
int RecordNumber(std::string_view line) {
  size_t i = line.find_first_not_of(' ');
  int64_t value = 0;
  for (; i < line.size() && line[i] != ' '; ++i) value = std::min<int64_t>(value * 10 + (line[i] - '0'), kPastAnyRecord);
  return static_cast<int>(value);
}

/// Where the record numbered `number` that starts at `start` ends: six lines
/// on when its key or the next number stands there, else where a key is
/// followed by the next question's number.
size_t RecordLength(LineWindow& lines, size_t start, int number) {
  auto numbering_goes_on = [&](size_t end) {
    if (!lines.Has(end)) return true;
    if (!PlainNumber(lines[end])) return false;
    int next = RecordNumber(lines[end]);
    return next == number + 1 || next == static_cast<int>(game::kCycleEndNumber);
  };
  const size_t six = start + game::kQuestionRecordLines;
  if (lines.Has(six - 1) &&
      (IsKey(lines[six - 1]) ? !lines.Has(six) || PlainNumber(lines[six]) : numbering_goes_on(six)))
    return game::kQuestionRecordLines;
  // The nearest length first: a line lost or one too many.
  for (size_t slip = 1; slip <= kLongestSlip; ++slip) {
    for (size_t length : {game::kQuestionRecordLines - slip, game::kQuestionRecordLines + slip}) {
      size_t end = start + length;
      if (length >= 2 && lines.Has(end - 1) && IsKey(lines[end - 1]) && numbering_goes_on(end)) return length;
    }
  }
  return game::kQuestionRecordLines;
}

/// The next line from `from` on that looks like a record's number line: a
/// number followed by a line that is not one; the lines passed are dropped.
size_t NextNumberLine(LineWindow& lines, size_t from) {
  for (size_t i = from; lines.Has(i); ++i) {
    lines.DropBefore(i);
    if (PlainNumber(lines[i]) && (!lines.Has(i + 1) || !PlainNumber(lines[i + 1]))) return i;
  }
  return lines.count();
}

/// Follows the numbers of the records: 1 upward, then the closing record 200.
class Numbering {
 public:
  /// Takes the number of the record at `line`; false when the record comes
  /// after record 200 and is never asked.
  bool Take(int number, size_t line, const Tell& tell) {
    if (closed_) {
      if (after_close_++ == 0) first_after_close_ = line;
      return false;
    }
    if (number == static_cast<int>(game::kCycleEndNumber)) {
      closed_ = true;
      return true;
    }
    if (number != last_ + 1 || number > static_cast<int>(game::kCycleEndNumber)) TellNumber(number, line, tell);
    last_ = std::max(last_, number);
    return true;
  }

  /// Tells what is wrong with the number of the record at `line`, which is
  /// not the one after the last.
  void TellNumber(int number, size_t line, const Tell& tell) {
    const std::string n =
        number < kPastAnyRecord ? std::to_string(number) : "over " + std::to_string(kPastAnyRecord - 1);
    if (number > static_cast<int>(game::kCycleEndNumber)) {
      // A file may hold a million of these: the text's room is kept from one to the next.
      never_asked_.line = line;
      Join(never_asked_.text, {"question ", n, " is never asked: the door asks numbers 1 to ", most_, " only"});
      return tell(never_asked_);
    }
    const std::string last = std::to_string(last_);
    if (number <= last_ || number < 1)
      tell({line, last_ == 0 ? Joined({"the numbers start at 1, not ", n})
                             : Joined({"question ", n, " is out of order or repeated: question ", last,
                                       " comes before it"})});
    else if (number > last_ + 1 && last_ == 0)
      tell({line, Joined({"the first question is number ", n, "; the numbers start at 1"})});
    else if (number > last_ + 1)
      tell({line, Joined({"question ", n, " follows question ", last, ": ", Gap(last_ + 1, number - 1),
                          " missing, and the door goes back to question 1 there"})});
  }

  /// The faults only the end of the file shows.
  void Finish(size_t last_line, const Tell& tell) const {
    if (after_close_ > 0)
      tell({first_after_close_,
                        std::to_string(after_close_) + (after_close_ == 1 ? " question stands" : " questions stand") +
                            " after record 200, which brings the game back to question 1: a file plays at most " +
                            std::to_string(kMostQuestions) + " questions, and the door never asks these"});
    if (!closed_)
      tell({last_line, "the file ends without record 200, which brings the game back to question 1"});
  }

 private:
  const std::string most_ = std::to_string(kMostQuestions);
  Fault never_asked_;
  int last_ = 0;  ///< the highest number so far
  bool closed_ = false;
  size_t after_close_ = 0;
  size_t first_after_close_ = 0;
};

/// A Ctrl-Z with anything after it: the door stops reading there.
void CtrlZFault(const LineStream& in, const Tell& tell) {
  if (!in.ended_by_ctrl_z() || in.bytes_after_ctrl_z() == 0) return;  // a DOS end-of-file mark is harmless
  tell({in.ctrl_z_line(), "a Ctrl-Z ends the file here for the door: the " + std::to_string(in.bytes_after_ctrl_z()) +
                              " bytes after it are never read"});
}

}  // namespace

bool PlainNumber(std::string_view line) {
  // Spaces, digits, spaces, in one pass: the check asks it of every line.
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  const size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == digits) return false;
  while (i < line.size() && line[i] == ' ') ++i;
  return i == line.size();
}

std::vector<LineFault> ShownFaults(const ShownLines& lines, bool two_choice) {
  std::vector<LineFault> faults;
  ShownLineFaults(RecordLine::kQuestion, "the question", lines.question, faults);
  ShownLineFaults(RecordLine::kChoices1, "the first choice line", lines.choices1, faults);
  if (!two_choice) ShownLineFaults(RecordLine::kChoices2, "the second choice line", lines.choices2, faults);
  ShownLineFaults(RecordLine::kAnswer, "the answer line", lines.answer, faults);
  return faults;
}

namespace {

std::vector<LineFault> RecordFaults(const game::QuestionRecord& record, const PlainLines& plain) {
  std::vector<LineFault> faults;
  const auto lines = LinesOf(record);
  for (size_t k = 0; k < lines.size(); ++k) {
    int stray = StrayByte(*lines[k], plain[k]);
    if (stray >= 0)
      faults.push_back({static_cast<RecordLine>(k),
                        "stray byte " + HexByte(stray) + " in the line: a caller's terminal would act on it"});
  }
  // Each line's faults come in this order once sorted by line: stray bytes,
  // then what is shown, then the markers.
  const ShownLines shown = {pc::Trimmed(record.questionText), pc::Trimmed(record.choiceLine1),
                            pc::Trimmed(record.choiceLine2), pc::Trimmed(record.answerText)};
  const bool two_choice = game::IsTwoChoice(record);
  for (LineFault& fault : ShownFaults(shown, two_choice)) faults.push_back(std::move(fault));
  MarkerFaults(RecordLine::kChoices1, "the first choice line", shown.choices1, "1)", "2)", faults);
  if (!two_choice) MarkerFaults(RecordLine::kChoices2, "the second choice line", shown.choices2, "3)", "4)", faults);
  if (two_choice && !IsKey(record.correctKey, '2'))
    faults.push_back({RecordLine::kKey, "the key is " + Quoted(record.correctKey) +
                                            "; a question of two choices (its second choice line empty) takes 1 "
                                            "or 2, alone on its line, or no reply is right"});
  else if (!IsKey(record.correctKey))
    faults.push_back({RecordLine::kKey, "the key is " + Quoted(record.correctKey) +
                                            "; it must be 1, 2, 3 or 4, alone on its line, or no reply is right"});
  return faults;
}

/// Tells the faults of a whole record whose number stands on `first` (from 1),
/// in the order of its lines: those of its own, and the lines written in UTF-8.
void TellRecordFaults(const game::QuestionRecord& record, size_t first, const Tell& tell) {
  const PlainLines plain = PlainLinesOf(record);
  std::vector<Fault> faults;
  for (const LineFault& fault : RecordFaults(record, plain))
    faults.push_back({first + static_cast<size_t>(fault.line), fault.text});
  const auto lines = LinesOf(record);
  for (size_t k = static_cast<size_t>(RecordLine::kQuestion); k <= static_cast<size_t>(RecordLine::kAnswer); ++k)
    if (!plain[k] && pc::HoldsUtf8(*lines[k]))
      faults.push_back({first + k, "the line is written in UTF-8; the door sends code page 437, so callers would "
                                   "see other characters (lorvo-sysop build converts UTF-8)"});
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
  for (const Fault& fault : faults) tell(fault);
}

}  // namespace

std::vector<LineFault> QuestionFaults(const game::QuestionRecord& record) {
  return RecordFaults(record, PlainLinesOf(record));
}

size_t CheckQuestionLines(LineStream& in, const Tell& tell) {
  LineWindow lines(in);
  if (!lines.Has(0)) {
    CtrlZFault(in, tell);
    tell({1, "the file holds no questions"});
    return 0;
  }
  Numbering numbering;
  game::QuestionRecord record;
  size_t i = 0;
  while (lines.Has(i)) {
    lines.DropBefore(i);
    if (!PlainNumber(lines[i])) {
      tell({i + 1, "a question's number belongs here, not " + Quoted(lines[i])});
      i = NextNumberLine(lines, i + 1);
      continue;
    }
    const int number = RecordNumber(lines[i]);
    const size_t length = RecordLength(lines, i, number);
    if (!lines.Has(i + length - 1)) {
      numbering.Take(number, i + 1, tell);
      tell({i + 1, "the file ends inside question " + std::to_string(number) + ": " +
                       std::to_string(lines.count() - i) + " of its six lines are there"});
      break;
    }
    const bool asked = numbering.Take(number, i + 1, tell);
    if (length != game::kQuestionRecordLines) {
      tell({i + 1, "question " + std::to_string(number) + " has " + std::to_string(length) +
                       " lines; a record takes six: number, question, two choice lines, answer, key"});
    } else if (asked && number != static_cast<int>(game::kCycleEndNumber)) {
      lines.TakeRecord(i, record);
      TellRecordFaults(record, i + 1, tell);
    }
    i += length;
  }
  numbering.Finish(lines.count(), tell);
  CtrlZFault(in, tell);
  return lines.count();
}

std::vector<Fault> CheckQuestionFile(std::string_view bytes) {
  std::vector<Fault> faults;
  LineStream in(bytes, LineEnds::kDoor);
  CheckQuestionLines(in, [&](const Fault& fault) { faults.push_back(fault); });
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
  return faults;
}

}  // namespace tools
