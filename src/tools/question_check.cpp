#include "tools/question_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "door/number_text.h"
#include "pc/text.h"
#include "pc/text_reader.h"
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

/// The first control byte of a line that a caller's terminal would act on, or -1.
int StrayByte(std::string_view line) {
  if (pc::PrintableAscii(line)) return -1;
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return static_cast<unsigned char>(c);
  return -1;
}

std::string HexByte(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

/// Faults of a line the caller is shown centred.
void ShownLineFaults(RecordLine which, const char* what, const std::string& line, std::vector<LineFault>& out) {
  std::string_view shown = pc::Trimmed(line);
  if (shown.empty()) out.push_back({which, std::string(what) + " is empty"});
  if (shown.size() > kLongestCentredLine)
    out.push_back({which, std::string(what) + " is " + std::to_string(shown.size()) +
                              " characters long; the door centres lines of " +
                              std::to_string(kLongestCentredLine) + " at most"});
}

/// A choice line begins with the first of its two markers and holds the second after it.
void MarkerFaults(RecordLine which, const char* what, const std::string& line, std::string_view first,
                  std::string_view second, std::vector<LineFault>& out) {
  std::string_view shown = pc::Trimmed(line);
  if (!shown.starts_with(first) || shown.find(second, 2) == std::string::npos)
    out.push_back({which, std::string(what) + " must begin with " + Quoted(std::string(first)) + " and hold " +
                              Quoted(std::string(second))});
}

/// Numbers past any record's read as one value, so that a line of a hundred
/// digits stays a whole number the checks can count with.
constexpr int kPastAnyRecord = 1'000'000'000;

/// The number on a record's number line (digits only), at most kPastAnyRecord.
int RecordNumber(const std::string& line) {
  return static_cast<int>(std::min(door::TextValue(line), static_cast<double>(kPastAnyRecord)));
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

game::QuestionRecord RecordAt(const LineWindow& lines, size_t start) {
  return {lines[start], lines[start + 1], lines[start + 2], lines[start + 3], lines[start + 4], lines[start + 5]};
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
    const std::string n =
        number < kPastAnyRecord ? std::to_string(number) : "over " + std::to_string(kPastAnyRecord - 1);
    if (number == static_cast<int>(game::kCycleEndNumber)) {
      closed_ = true;
      return true;
    }
    const std::string last = std::to_string(last_);
    if (number > static_cast<int>(game::kCycleEndNumber))
      tell({line, "question " + n + " is never asked: the door asks numbers 1 to " +
                                  std::to_string(kMostQuestions) + " only"});
    else if (number <= last_ || number < 1)
      tell({line, last_ == 0 ? "the numbers start at 1, not " + n
                                         : "question " + n + " is out of order or repeated: question " + last +
                                               " comes before it"});
    else if (number > last_ + 1 && last_ == 0)
      tell({line, "the first question is number " + n + "; the numbers start at 1"});
    else if (number > last_ + 1)
      tell({line, "question " + n + " follows question " + last + ": " + Gap(last_ + 1, number - 1) +
                                  " missing, and the door goes back to question 1 there"});
    last_ = std::max(last_, number);
    return true;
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
  std::string_view text = pc::Trimmed(line);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::vector<LineFault> QuestionFaults(const game::QuestionRecord& record) {
  std::vector<LineFault> faults;
  const std::array<std::pair<RecordLine, const std::string*>, 6> lines = {{
      {RecordLine::kNumber, &record.numberLine},
      {RecordLine::kQuestion, &record.questionText},
      {RecordLine::kChoices1, &record.choiceLine1},
      {RecordLine::kChoices2, &record.choiceLine2},
      {RecordLine::kAnswer, &record.answerText},
      {RecordLine::kKey, &record.correctKey},
  }};
  for (const auto& [which, line] : lines) {
    int stray = StrayByte(*line);
    if (stray >= 0)
      faults.push_back({which, "stray byte " + HexByte(stray) + " in the line: a caller's terminal would act on it"});
  }
  ShownLineFaults(RecordLine::kQuestion, "the question", record.questionText, faults);
  ShownLineFaults(RecordLine::kChoices1, "the first choice line", record.choiceLine1, faults);
  MarkerFaults(RecordLine::kChoices1, "the first choice line", record.choiceLine1, "1)", "2)", faults);
  const bool two_choice = game::IsTwoChoice(record);
  if (!two_choice) {
    ShownLineFaults(RecordLine::kChoices2, "the second choice line", record.choiceLine2, faults);
    MarkerFaults(RecordLine::kChoices2, "the second choice line", record.choiceLine2, "3)", "4)", faults);
  }
  ShownLineFaults(RecordLine::kAnswer, "the answer line", record.answerText, faults);
  if (two_choice && !IsKey(record.correctKey, '2'))
    faults.push_back({RecordLine::kKey, "the key is " + Quoted(record.correctKey) +
                                            "; a question of two choices (its second choice line empty) takes 1 "
                                            "or 2, alone on its line, or no reply is right"});
  else if (!IsKey(record.correctKey))
    faults.push_back({RecordLine::kKey, "the key is " + Quoted(record.correctKey) +
                                            "; it must be 1, 2, 3 or 4, alone on its line, or no reply is right"});
  return faults;
}

size_t CheckQuestionLines(LineStream& in, const Tell& tell) {
  LineWindow lines(in);
  if (!lines.Has(0)) {
    CtrlZFault(in, tell);
    tell({1, "the file holds no questions"});
    return 0;
  }
  Numbering numbering;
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
      std::vector<Fault> record;
      for (const LineFault& fault : QuestionFaults(RecordAt(lines, i)))
        record.push_back({i + 1 + static_cast<size_t>(fault.line), fault.text});
      for (size_t shown = 1; shown <= 4; ++shown)
        if (pc::HoldsUtf8(lines[i + shown]))
          record.push_back({i + 1 + shown, "the line is written in UTF-8; the door sends code page 437, so callers "
                                           "would see other characters (lorvo-sysop build converts UTF-8)"});
      std::stable_sort(record.begin(), record.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
      for (const Fault& fault : record) tell(fault);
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
