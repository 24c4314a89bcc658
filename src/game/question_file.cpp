#include "game/question_file.h"

#include "door/number_text.h"
#include "pc/dos_files.h"
#include "pc/text.h"
#include "pc/text_reader.h"

namespace game {

bool IsTwoChoice(const QuestionRecord& record) { return pc::Trimmed(record.choiceLine2).empty(); }

namespace {

/// True when a choice's number starts at `pos`: a digit, "(" before it
/// allowed, and ")", ".", ":", "-" or "]" after it.
bool ChoiceNumberAt(std::string_view line, size_t pos) {
  if (pos < line.size() && line[pos] == '(') ++pos;
  if (pos + 1 >= line.size() || line[pos] < '1' || line[pos] > '9') return false;
  return std::string_view(").:-]").find(line[pos + 1]) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> SplitChoices(std::string_view line) {
  std::vector<std::string> choices;
  size_t start = 0;
  for (size_t pos = 0; pos < line.size(); ++pos) {
    if (line[pos] != ' ') continue;
    size_t end = line.find_first_not_of(' ', pos);
    if (end == std::string_view::npos) break;
    if (end - pos >= 2 && ChoiceNumberAt(line, end)) {
      choices.emplace_back(pc::Trimmed(line.substr(start, pos - start)));
      start = end;
    }
    pos = end - 1;
  }
  choices.emplace_back(pc::Trimmed(line.substr(start)));
  std::erase(choices, std::string());
  return choices;
}

int QuestionFile::Open(const pc::DosFiles& files, std::string_view dos_name) {
  Close();
  int error = 0;
  std::optional<std::string> bytes = files.ReadFile(dos_name, &error, kQuestionFileLimit);
  if (!bytes) return error != 0 ? error : pc::doserr::kReadFault;
  Load(std::move(*bytes));
  return 0;
}

void QuestionFile::Load(std::string bytes) {
  Close();
  bytes_ = std::move(bytes);
  // Only the number line is read here; the others are skipped and read when
  // their question is shown.
  pc::TextReader in(bytes_);
  while (!in.AtEnd()) {
    Entry entry{in.position(), 0, 0};
    entry.number = static_cast<float>(door::TextValue(std::string(in.NextLine())));
    size_t lines = 1;
    for (; lines < kQuestionRecordLines && !in.AtEnd(); ++lines) in.SkipLine();
    if (lines < kQuestionRecordLines) break;  // a record cut short by the end of the file is left out
    entry.end = in.position();
    records_.push_back(entry);
  }
  open_ = true;
}

void QuestionFile::Close() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  records_.clear();
  next_ = 0;
  current_ = 0;
  open_ = false;
}

bool QuestionFile::Search(float& wanted_number) {
  const size_t count = records_.size();
  if (count == 0) return false;
  // Records read since the wanted number last changed; a whole pass of them
  // without a match means no record carries it.
  size_t unmatched = 0;
  for (;;) {
    if (next_ >= count) next_ = 0;
    size_t k = next_++;
    float n = records_[k].number;
    if (n == kCycleEndNumber && wanted_number != 1) {
      wanted_number = 1;
      unmatched = 0;
    }
    if (wanted_number == n) {
      current_ = k;
      return true;
    }
    if (++unmatched >= count) {
      if (wanted_number == 1) return false;
      wanted_number = 1;
      unmatched = 0;
    }
  }
}

QuestionRecord QuestionFile::Record(size_t k) const {
  QuestionRecord record;
  if (k >= records_.size()) return record;
  const Entry& entry = records_[k];
  pc::TextReader reader(std::string_view(bytes_).substr(entry.start, entry.end - entry.start));
  record.numberLine = reader.ReadLine();
  record.questionText = reader.ReadLine();
  record.choiceLine1 = reader.ReadLine();
  record.choiceLine2 = reader.ReadLine();
  record.answerText = reader.ReadLine();
  record.correctKey = reader.ReadLine();
  return record;
}

}  // namespace game
