// The question file over arbitrary bytes: the records it finds are the
// six-line groups the text reader gives, cut-short groups left out; a search
// ends, finds a record carrying the wanted number (or 1), and fails only when
// no record is numbered 1.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "door/number_text.h"
#include "game/question_file.h"
#include "pc/text_reader.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + '\n';
  return out;
}

/// The records as the program's line reader splits the text.
Records ReferenceRecords(const std::string& bytes) {
  std::vector<std::vector<std::string>> records;
  pc::TextReader in(bytes);
  while (!in.AtEnd()) {
    std::vector<std::string> lines;
    while (lines.size() < 6 && !in.AtEnd()) lines.push_back(in.ReadLine());
    if (lines.size() < 6) break;
    records.push_back(std::move(lines));
  }
  return records;
}

float NumberOf(const std::string& line) { return static_cast<float>(door::TextValue(line)); }

/// Searches and checks what the search found.
void CheckSearch(game::QuestionFile& file, bool has_one, const std::unordered_set<std::string>& whole,
                 float wanted) {
  const float asked = wanted;
  bool found = file.Search(wanted);
  if (wanted != asked && wanted != 1) std::abort();
  if (!found) {
    if (has_one) std::abort();
    return;
  }
  game::QuestionRecord record = file.Current();
  if (NumberOf(record.numberLine) != wanted) std::abort();
  for (const std::string* line : {&record.numberLine, &record.questionText, &record.choiceLine1,
                                  &record.choiceLine2, &record.answerText, &record.correctKey})
    if (line->find_first_of("\r\n\x1A") != std::string::npos) std::abort();
  std::vector<std::string> got{record.numberLine, record.questionText, record.choiceLine1,
                               record.choiceLine2, record.answerText, record.correctKey};
  if (!whole.contains(Joined(got))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const Records records = ReferenceRecords(bytes);
  std::unordered_set<std::string> whole;
  bool has_one = false;
  for (const auto& r : records) {
    whole.insert(Joined(r));
    has_one |= NumberOf(r[0]) == 1;
  }

  game::QuestionFile file;
  file.Load(bytes);
  if (!file.is_open() || file.record_count() != records.size()) std::abort();

  // The records' own numbers, each found and read back whole.
  for (size_t k = 0; k < records.size() && k < 32; ++k) CheckSearch(file, has_one, whole, NumberOf(records[k][0]));

  // A visit: a start anywhere, then on from question to question.
  float wanted = static_cast<float>(1 + size % 200);
  for (size_t turn = 0; turn < 2 * records.size() + 4 && turn < 100; ++turn) {
    CheckSearch(file, has_one, whole, wanted);
    wanted = std::fabs(wanted + 1);
  }
  CheckSearch(file, has_one, whole, 1e7f);
  CheckSearch(file, has_one, whole, game::kCycleEndNumber);

  file.Close();
  float any = 1;
  if (file.record_count() != 0 || file.Search(any)) std::abort();
  return 0;
}
