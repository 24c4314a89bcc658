#include "tools/question_source.h"

#include <xxhash.h>

#include <algorithm>

#include "pc/text.h"
#include "pc/utf8_text.h"

namespace tools {

namespace {

/// Marks the right choice, and begins the answer line.
constexpr char kRightMark = '*';
constexpr char kAnswerMark = '=';
constexpr char kCommentMark = '#';
constexpr char kDirectiveMark = '@';
/// Spaces between the two columns of choices, after the wider first one.
constexpr size_t kColumnGap = 4;
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

/// The header's keys, in the order of PackHeader's fields.
constexpr std::array<std::string_view, 4> kHeaderKeys = {"title", "author", "licence", "source"};

/// The record that closes the cycle: never shown, it brings the game back to question 1.
constexpr const char* kClosingRecord[] = {
    "200", "The last record brings the game back to question 1.", "-", "-", "-", "1",
};

/// The text without the spaces at either end, as the door trims a line.
std::string Trimmed(std::string_view text) { return std::string(pc::Trimmed(text)); }

/// The text after a mark, trimmed.
std::string_view AfterMark(std::string_view text) { return pc::Trimmed(text.substr(1)); }

/// The text without the blanks (spaces and tabs) at either end.
std::string_view WithoutBlanks(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(start, end - start);
}

std::string* HeaderField(PackHeader& header, size_t k) {
  std::array<std::string*, 4> fields = {&header.title, &header.author, &header.licence, &header.source};
  return fields[k];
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

std::string_view DifficultyName(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::kEasy: return "easy";
    case Difficulty::kMedium: return "medium";
    case Difficulty::kHard: return "hard";
    default: return "";
  }
}

Difficulty DifficultyNamed(std::string_view name) {
  for (Difficulty d : {Difficulty::kEasy, Difficulty::kMedium, Difficulty::kHard})
    if (name == DifficultyName(d)) return d;
  return Difficulty::kNone;
}

void SourceReader::Line(const StreamLine& line) {
  std::string_view raw = line.text;
  if (line.number == 1 && raw.starts_with(kByteOrderMark)) raw.remove_prefix(3);
  std::string_view text = WithoutBlanks(raw);
  if (text.empty()) {
    EndBlock();
    return;
  }
  // Comments and directives stand between questions; inside a block "#" and
  // "@" are text (a choice may be "#").
  if (block_size_ == 0 && text[0] == kCommentMark) return;
  if (block_size_ == 0 && text[0] == kDirectiveMark) {
    Directive(line.number, text.substr(1));
    return;
  }
  if (block_size_ == block_.size()) block_.emplace_back();
  BlockLine& kept = block_[block_size_++];
  kept.number = line.number;
  kept.offset = line.offset;
  kept.faulty = false;
  if (line.cut) {
    block_faults_.push_back({line.number, "the line is over " + std::to_string(kLongestLineKept) +
                                              " bytes long; a caller's line holds " +
                                              std::to_string(kLongestCentredLine)});
    kept.faulty = true;
  }
  if (pc::PrintableAscii(text)) {
    kept.text.assign(text);
    return;
  }
  pc::Cp437Line converted = pc::Utf8LineToCp437(text);
  if (!converted.fault.empty()) block_faults_.push_back({line.number, converted.fault});
  kept.faulty = kept.faulty || !converted.fault.empty();
  kept.text = std::move(converted.bytes);
}

void SourceReader::Directive(size_t number, std::string_view text) {
  has_directives_ = true;
  const size_t blank = text.find_first_of(" \t");
  const std::string_view key = text.substr(0, blank);
  const std::string_view value = blank == std::string_view::npos ? "" : pc::Trimmed(text.substr(blank), " \t");
  auto fault = [&](std::string why) { tell_({number, std::move(why)}); };
  const auto header_key = std::find(kHeaderKeys.begin(), kHeaderKeys.end(), key);
  if (header_key == kHeaderKeys.end() && key != "category" && key != "difficulty")
    return fault("unknown directive \"@" + pc::ShownText(key) +
                 "\": a pack knows @title, @author, @licence, @source, @category and @difficulty");
  if (value.empty()) return fault("@" + std::string(key) + " needs a value after it");
  if (std::string why = pc::Utf8TextFault(value); !why.empty()) return fault(why);
  if (header_key != kHeaderKeys.end()) {
    const size_t k = static_cast<size_t>(header_key - kHeaderKeys.begin());
    if (!in_header_) return fault("@" + std::string(key) + " belongs to the pack's header, before the first question");
    if (header_lines_[k] != 0)
      return fault("@" + std::string(key) + " is given twice: the header gives it at line " +
                   std::to_string(header_lines_[k]));
    header_lines_[k] = number;
    HeaderField(header_, k)->assign(value);
  } else if (key == "category") {
    category_.assign(value);
  } else {
    difficulty_ = DifficultyNamed(value);
    if (difficulty_ == Difficulty::kNone)
      fault("the difficulty is \"" + std::string(value) + "\"; it is easy, medium or hard");
  }
}

bool SourceReader::ReadBlock(SourceQuestion& q) {
  const size_t before = block_faults_.size();
  bool faulty = false;
  for (size_t i = 0; i < block_size_; ++i) faulty = faulty || block_[i].faulty;
  q.question.swap(block_[0].text);  // the block's lines are written anew by the next block
  q.line = block_[0].number;
  q.offset = block_[0].offset;
  q.right = 0;
  q.answer.clear();
  q.answer_line = 0;
  q.choice_lines = {};
  std::array<BlockLine*, 4> choices{};
  size_t count = 0;
  for (size_t i = 1; i < block_size_; ++i) {
    BlockLine& line = block_[i];
    if (line.text[0] != kAnswerMark) {
      if (count < choices.size()) choices[count] = &line;
      ++count;
      continue;
    }
    if (i + 1 != block_size_ || q.answer_line != 0) {
      block_faults_.push_back({line.number, "the answer line (\"=\") comes once, last, after the choices"});
      continue;
    }
    q.answer.assign(AfterMark(line.text));
    q.answer_line = line.number;
    if (q.answer.empty()) block_faults_.push_back({line.number, "the answer line is empty"});
  }
  if (count != 4 && count != 2) {
    block_faults_.push_back({q.line, "this question has " + std::to_string(count) +
                                         (count == 1 ? " choice" : " choices") + "; a question takes four, or two for a true-or-false one, "
                                         "the right one marked with \"*\""});
    return false;
  }
  q.choice_count = count;
  for (size_t c = 0; c < q.choices.size(); ++c) {
    if (c >= count) {
      q.choices[c].clear();
      continue;
    }
    q.choice_lines[c] = choices[c]->number;
    std::string& text = choices[c]->text;
    if (text[0] != kRightMark) {
      q.choices[c].swap(text);
      continue;
    }
    if (q.right != 0) block_faults_.push_back({choices[c]->number, "only one choice can be marked with \"*\""});
    q.right = static_cast<int>(c) + 1;
    q.choices[c].assign(AfterMark(text));
    if (q.choices[c].empty()) block_faults_.push_back({choices[c]->number, "the choice is empty"});
  }
  if (q.right == 0) block_faults_.push_back({q.line, "no choice is marked right: mark it with \"*\""});
  return block_faults_.size() == before && !faulty;
}

void SourceReader::EndBlock() {
  if (block_size_ == 0) return;
  in_header_ = false;
  SourceQuestion& q = question_;
  bool sound = ReadBlock(q);
  if (sound) {
    const size_t before = block_faults_.size();
    LayOutInto(q, 1, record_);
    for (const LineFault& fault : QuestionFaults(record_)) {
      std::string text = fault.text;
      if (fault.line == RecordLine::kChoices1)
        text += q.choice_count == 2 ? " (the two choices side by side)" : " (choices 1 and 2 side by side)";
      if (fault.line == RecordLine::kChoices2) text += " (choices 3 and 4 side by side)";
      block_faults_.push_back({SourceLineOf(q, fault.line), text});
    }
    sound = block_faults_.size() == before;
  }
  std::stable_sort(block_faults_.begin(), block_faults_.end(),
                   [](const Fault& a, const Fault& b) { return a.line < b.line; });
  for (const Fault& fault : block_faults_) tell_(fault);
  block_faults_.clear();
  block_size_ = 0;
  if (!sound) return;
  q.category = category_;
  q.difficulty = difficulty_;
  q.hash = QuestionHash(record_, key_);
  take_(q);
}

SourceParse ParseQuestionSource(std::string_view utf8) {
  SourceParse parse;
  SourceReader reader([&](const SourceQuestion& q) { parse.questions.push_back(q); },
                      [&](const Fault& fault) { parse.faults.push_back(fault); });
  LineStream lines(utf8, LineEnds::kSource);
  StreamLine line;
  while (lines.Next(line)) reader.Line(line);
  reader.Finish();
  parse.header = reader.header();
  parse.has_directives = reader.has_directives();
  return parse;
}

void LayOutInto(const SourceQuestion& q, int number, game::QuestionRecord& r) {
  auto marked_size = [&](size_t c) { return c < q.choice_count ? q.choices[c].size() + 3 : 0; };
  const size_t column = std::max(marked_size(0), marked_size(2)) + kColumnGap;
  // Two choices side by side: "1) A", then from `column` on "2) B".
  auto two_columns = [&](std::string& line, size_t left) {
    line.clear();
    if (left >= q.choice_count) return;
    for (size_t c : {left, left + 1}) {
      if (c > left) line.resize(column, ' ');
      line.push_back(static_cast<char>('1' + c));
      line += ") ";
      line += q.choices[c];
    }
  };
  r.numberLine = std::to_string(number);
  r.questionText = q.question;
  two_columns(r.choiceLine1, 0);
  two_columns(r.choiceLine2, 2);
  if (q.answer.empty()) r.answerText = MadeAnswer(q);
  else r.answerText = q.answer;
  r.correctKey = std::to_string(q.right);
}

game::QuestionRecord LayOut(const SourceQuestion& q, int number) {
  game::QuestionRecord r;
  LayOutInto(q, number, r);
  return r;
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

uint64_t QuestionHash(const game::QuestionRecord& record, std::string& key) {
  key.assign(pc::Trimmed(record.questionText));
  key += '\n';
  key += pc::Trimmed(record.choiceLine1);
  key += '\n';
  key += pc::Trimmed(record.choiceLine2);
  return XXH3_64bits(key.data(), key.size());
}

uint64_t QuestionHash(const game::QuestionRecord& record) {
  std::string key;
  return QuestionHash(record, key);
}

std::set<std::string> QuestionKeys(std::string_view question_file) {
  game::QuestionFile file;
  file.Load(std::string(question_file));
  std::set<std::string> keys;
  for (size_t k = 0; k < file.record_count(); ++k) keys.insert(QuestionKey(file.Record(k)));
  return keys;
}

}  // namespace tools
