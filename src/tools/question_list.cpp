#include "tools/question_list.h"

#include <cmath>

#include "door/door.h"
#include "door/number_text.h"
#include "game/question_file.h"

namespace tools {

std::string CentredLine(std::string text) {
  door::Door::TrimText(text);
  // The door's column for a centred text, from 1; the text starts there.
  int column = static_cast<int>(std::floor((80.0 - static_cast<double>(text.size())) / 2.0));
  return std::string(static_cast<size_t>(std::max(column - 1, 0)), ' ') + text;
}

std::vector<std::string> ListQuestions(std::string_view question_file) {
  game::QuestionFile file;
  file.Load(std::string(question_file));
  std::vector<std::string> lines;
  for (size_t k = 0; k < file.record_count(); ++k) {
    game::QuestionRecord r = file.Record(k);
    float number = static_cast<float>(door::TextValue(r.numberLine));
    if (number == game::kCycleEndNumber) continue;
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(CentredLine("<<< This Is Question Number " + door::NumberText(number) + " >>>"));
    lines.emplace_back();
    lines.push_back(CentredLine(r.questionText));
    lines.emplace_back();
    lines.push_back(CentredLine(r.choiceLine1));
    lines.push_back(CentredLine(r.choiceLine2));
    lines.emplace_back();
    lines.push_back(CentredLine(r.answerText));
    lines.push_back("Key: " + r.correctKey);
  }
  return lines;
}

}  // namespace tools
