// The sysop's tool over arbitrary bytes, taken both as a question file and as
// a question source: the check ends with each fault on a line the bytes have,
// in line order; whatever the source yields builds into a file the check
// finds sound (bar text that reads as UTF-8, which code page 437 can spell by
// chance) and the listing shows every question of.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/question_check.h"
#include "tools/question_list.h"
#include "tools/question_source.h"

namespace {

size_t LineCount(const std::string& bytes) {
  size_t lines = 1;
  for (char c : bytes) lines += c == '\n' || c == '\r';
  return lines;
}

void CheckFaultsInOrder(const std::vector<tools::Fault>& faults, size_t lines) {
  for (size_t i = 0; i < faults.size(); ++i) {
    if (faults[i].line < 1 || faults[i].line > lines || faults[i].text.empty()) std::abort();
    if (i > 0 && faults[i].line < faults[i - 1].line) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckFaultsInOrder(tools::CheckQuestionFile(bytes), LineCount(bytes));
  tools::ListQuestions(bytes);

  tools::SourceParse parse = tools::ParseQuestionSource(bytes);
  CheckFaultsInOrder(parse.faults, LineCount(bytes));
  if (parse.questions.empty()) return 0;
  if (parse.questions.size() > static_cast<size_t>(tools::kMostQuestions))
    parse.questions.resize(tools::kMostQuestions);
  const std::string built = tools::QuestionFileBytes(parse.questions);
  for (const tools::Fault& fault : tools::CheckQuestionFile(built))
    if (fault.text.find("UTF-8") == std::string::npos) std::abort();
  if (tools::ListQuestions(built).size() != 10 * parse.questions.size() - 1) std::abort();
  return 0;
}
