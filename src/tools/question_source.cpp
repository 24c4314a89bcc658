#include "tools/question_source.h"

#include <algorithm>

#include "pc/text.h"
#include "pc/utf8_text.h"

namespace tools {

namespace {

/// Marks the right choice, and begins the answer line.
constexpr char kRightMark = '*';
constexpr char kAnswerMark = '=';
constexpr char kCommentMark = '#';
/// Spaces between the two columns of choices, after the wider first one.
constexpr size_t kColumnGap = 4;

/// The record that closes the cycle: never shown, it brings the game back to question 1.
constexpr const char* kClosingRecord[] = {
    "200", "The last record brings the game back to question 1.", "-", "-", "-", "1",
};

/// The text without the spaces at either end, as the door trims a line.
std::string Trimmed(std::string_view text) { return std::string(pc::Trimmed(text)); }

/// One line of the source, trimmed and in CP437.
struct SourceLine {
  size_t number = 0;
  std::string text;
  bool faulty = false;  ///< not UTF-8, or a character without a CP437 form
};

/// The source's lines, block by block; faults of encoding go to `faults`.
std::vector<std::vector<SourceLine>> Blocks(std::string_view utf8, std::vector<Fault>& faults) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);  // a byte-order mark
  std::vector<std::vector<SourceLine>> blocks(1);
  size_t number = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    size_t end = utf8.find('\n', pos);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view raw = utf8.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view text = pc::Trimmed(raw, " \t");
    if (text.empty()) {
      if (!blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    // A comment stands between questions; inside a block "#" is text (a choice may be "#").
    if (text[0] == kCommentMark && blocks.back().empty()) continue;
    pc::Cp437Line line = pc::Utf8LineToCp437(text);
    if (!line.fault.empty()) faults.push_back({number, line.fault});
    blocks.back().push_back({number, line.bytes, !line.fault.empty()});
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

/// The text after a mark, trimmed.
std::string AfterMark(const std::string& text) { return Trimmed(text.substr(1)); }

/// A block as a question; false (with the faults told) when it is not one.
bool ReadBlock(const std::vector<SourceLine>& block, SourceQuestion& q, std::vector<Fault>& faults) {
  const size_t before = faults.size();
  bool faulty = false;
  for (const SourceLine& line : block) faulty = faulty || line.faulty;
  q.question = block[0].text;
  q.line = block[0].number;
  std::vector<const SourceLine*> choices;
  for (size_t i = 1; i < block.size(); ++i) {
    const SourceLine& line = block[i];
    if (line.text[0] != kAnswerMark) {
      choices.push_back(&line);
      continue;
    }
    if (i + 1 != block.size() || q.answer_line != 0) {
      faults.push_back({line.number, "the answer line (\"=\") comes once, last, after the four choices"});
      continue;
    }
    q.answer = AfterMark(line.text);
    q.answer_line = line.number;
    if (q.answer.empty()) faults.push_back({line.number, "the answer line is empty"});
  }
  if (choices.size() != q.choices.size()) {
    faults.push_back({q.line, "this question has " + std::to_string(choices.size()) +
                                  " choices; a question takes four, the right one marked with \"*\""});
    return false;
  }
  for (size_t c = 0; c < choices.size(); ++c) {
    std::string text = choices[c]->text;
    q.choice_lines[c] = choices[c]->number;
    if (text[0] == kRightMark) {
      if (q.right != 0) faults.push_back({choices[c]->number, "only one choice can be marked with \"*\""});
      q.right = static_cast<int>(c) + 1;
      text = AfterMark(text);
      if (text.empty()) faults.push_back({choices[c]->number, "the choice is empty"});
    }
    q.choices[c] = text;
  }
  if (q.right == 0) faults.push_back({q.line, "no choice is marked right: mark it with \"*\""});
  return faults.size() == before && !faulty;
}

/// The source line that holds the record line a fault is about.
size_t SourceLineOf(const SourceQuestion& q, RecordLine line) {
  switch (line) {
    case RecordLine::kChoices1: return q.choice_lines[1];
    case RecordLine::kChoices2: return q.choice_lines[3];
    case RecordLine::kAnswer: return q.answer_line != 0 ? q.answer_line : q.line;
    default: return q.line;
  }
}

std::string MadeAnswer(const SourceQuestion& q) {
  std::string choice = std::to_string(q.right) + ") " + q.choices[static_cast<size_t>(q.right - 1)];
  std::string sentence = "The right answer is " + choice;
  return sentence.size() <= kLongestCentredLine ? sentence : choice;
}

}  // namespace

SourceParse ParseQuestionSource(std::string_view utf8) {
  SourceParse parse;
  for (const std::vector<SourceLine>& block : Blocks(utf8, parse.faults)) {
    SourceQuestion q;
    if (!ReadBlock(block, q, parse.faults)) continue;
    const size_t before = parse.faults.size();
    for (const LineFault& fault : QuestionFaults(LayOut(q, 1))) {
      std::string text = fault.text;
      if (fault.line == RecordLine::kChoices1) text += " (choices 1 and 2 side by side)";
      if (fault.line == RecordLine::kChoices2) text += " (choices 3 and 4 side by side)";
      parse.faults.push_back({SourceLineOf(q, fault.line), text});
    }
    if (parse.faults.size() == before) parse.questions.push_back(std::move(q));
  }
  std::stable_sort(parse.faults.begin(), parse.faults.end(),
                   [](const Fault& a, const Fault& b) { return a.line < b.line; });
  return parse;
}

game::QuestionRecord LayOut(const SourceQuestion& q, int number) {
  std::array<std::string, 4> marked;
  for (size_t c = 0; c < marked.size(); ++c) marked[c] = std::to_string(c + 1) + ") " + q.choices[c];
  const size_t column = std::max(marked[0].size(), marked[2].size()) + kColumnGap;
  auto two_columns = [column](std::string left, const std::string& right) {
    left.resize(column, ' ');
    return left + right;
  };
  return {std::to_string(number),
          q.question,
          two_columns(marked[0], marked[1]),
          two_columns(marked[2], marked[3]),
          q.answer.empty() ? MadeAnswer(q) : q.answer,
          std::to_string(q.right)};
}

std::string QuestionFileBytes(const std::vector<SourceQuestion>& questions) {
  std::string bytes;
  auto line = [&bytes](const std::string& text) { bytes += text + "\r\n"; };
  int number = 0;
  for (const SourceQuestion& q : questions) {
    game::QuestionRecord r = LayOut(q, ++number);
    for (const std::string* text :
         {&r.numberLine, &r.questionText, &r.choiceLine1, &r.choiceLine2, &r.answerText, &r.correctKey})
      line(*text);
  }
  for (const char* text : kClosingRecord) line(text);
  return bytes;
}

std::string QuestionKey(const game::QuestionRecord& record) {
  return Trimmed(record.questionText) + "\n" + Trimmed(record.choiceLine1) + "\n" + Trimmed(record.choiceLine2);
}

std::set<std::string> QuestionKeys(std::string_view question_file) {
  game::QuestionFile file;
  file.Load(std::string(question_file));
  std::set<std::string> keys;
  for (size_t k = 0; k < file.record_count(); ++k) keys.insert(QuestionKey(file.Record(k)));
  return keys;
}

std::vector<SourceQuestion> PickQuestions(const std::vector<SourceQuestion>& pool, const std::set<std::string>& last,
                                          size_t count, std::mt19937_64& random) {
  if (pool.size() <= count) return pool;
  std::vector<size_t> fresh, seen;
  for (size_t i = 0; i < pool.size(); ++i)
    (last.count(QuestionKey(LayOut(pool[i], 1))) ? seen : fresh).push_back(i);
  std::vector<size_t> chosen;
  std::sample(fresh.begin(), fresh.end(), std::back_inserter(chosen), count, random);
  if (chosen.size() < count)
    std::sample(seen.begin(), seen.end(), std::back_inserter(chosen), count - chosen.size(), random);
  std::sort(chosen.begin(), chosen.end());
  std::vector<SourceQuestion> picked;
  for (size_t i : chosen) picked.push_back(pool[i]);
  return picked;
}

}  // namespace tools
