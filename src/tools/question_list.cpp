/*
 * Turns a question file into lines of text for proof-reading. ListQuestions loads the file and
 * passes each record but the closing one to ListRecord, which centres the shown texts through
 * CentredLine and adds the key.
 */
#include "tools/question_list.h"

#include <cmath>

#include "door/door.h"
#include "door/number_text.h"
#include "game/game_texts.h"
#include "game/question_file.h"

namespace tools {

std::string CentredLine(std::string text) {
  door::Door::TrimText(text);
  // The text starts at the door's column for it, as a line shown from column 1.
  int column = static_cast<int>(door::Door::CentredColumn(text.size()));
  // Columns count from 1, so column 5 means four spaces. The floor of 0 keeps a negative count
  // from becoming a huge size_t.
  return std::string(static_cast<size_t>(std::max(column - 1, 0)), ' ') + text;
}

std::vector<std::string> ListRecord(const game::QuestionRecord& r) {
  float number = static_cast<float>(door::TextValue(r.numberLine));
  std::vector<std::string> lines;
  lines.push_back(
      CentredLine(door::FillMarkers(game::kTextQuestionNumber.text, {{"@NUMBER@", door::NumberDigits(number)}})));
  lines.emplace_back();
  lines.push_back(CentredLine(r.questionText));
  lines.emplace_back();
  lines.push_back(CentredLine(r.choiceLine1));
  lines.push_back(CentredLine(r.choiceLine2));
  lines.emplace_back();
  lines.push_back(CentredLine(r.answerText));
  lines.push_back("Key: " + r.correctKey);
  return lines;
}

std::vector<std::string> ListQuestions(std::string_view question_file) {
  game::QuestionFile file;
  file.Load(std::string(question_file));
  std::vector<std::string> lines;
  for (size_t k = 0; k < file.record_count(); ++k) {
    game::QuestionRecord r = file.Record(k);
    // Skips the record without ending the loop, so questions after it are listed too.
    if (static_cast<float>(door::TextValue(r.numberLine)) == game::kCycleEndNumber) continue;
    if (!lines.empty()) lines.emplace_back();
    for (std::string& line : ListRecord(r)) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tools
