#include "game/question_file.h"

#include "door/number_text.h"
#include "pc/dos_files.h"

namespace game {

namespace {

constexpr int kLinesPerRecord = 6;

/// Where the line starting at `pos` ends: at its CR or LF, or the text's end.
size_t LineEnd(std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
  return pos;
}

}  // namespace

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
  // Lines end as the text reader ends them: CR LF, a bare LF or a bare CR; a
  // Ctrl-Z ends the file. Only the number line is read here; the others are
  // skipped and read when their question is shown.
  const std::string_view text = std::string_view(bytes_).substr(0, bytes_.find('\x1A'));
  size_t pos = 0;
  auto skip_line = [&text, &pos]() {
    size_t end = LineEnd(text, pos);
    pos = end < text.size() ? end + 1 : end;
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  };
  while (pos < text.size()) {
    Entry entry{pos, 0, 0};
    entry.number = static_cast<float>(door::TextValue(std::string(text.substr(pos, LineEnd(text, pos) - pos))));
    bool whole = true;
    for (int line = 0; line < kLinesPerRecord; ++line) {
      if (pos >= text.size()) {
        whole = false;
        break;
      }
      skip_line();
    }
    if (!whole) break;  // a record cut short by the end of the file is left out
    entry.end = pos;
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

QuestionRecord QuestionFile::Current() const {
  QuestionRecord record;
  if (current_ >= records_.size()) return record;
  const Entry& entry = records_[current_];
  pc::TextReader reader(bytes_.substr(entry.start, entry.end - entry.start));
  record.numberLine = reader.ReadLine();
  record.questionText = reader.ReadLine();
  record.choiceLine1 = reader.ReadLine();
  record.choiceLine2 = reader.ReadLine();
  record.answerText = reader.ReadLine();
  record.correctKey = reader.ReadLine();
  return record;
}

}  // namespace game
