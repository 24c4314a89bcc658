#include "tools/question_source.h"

// The hash compiled in here: a key of a hundred bytes, hashed a million times, is
// hashed faster without a call into the library.
#define XXH_INLINE_ALL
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
  // Two choices share a record line but a fault names one source line, so it goes to the second of
  // the pair. A made answer has no line of its own and falls back to the question's.
  switch (line) {
    case RecordLine::kChoices1: return q.choice_lines[1];
    case RecordLine::kChoices2: return q.choice_lines[3];
    case RecordLine::kAnswer: return q.answer_line != 0 ? q.answer_line : q.line;
    default: return q.line;
  }
}

/// The answer line made from the right choice: the sentence, or the choice
/// alone where the sentence would not fit the line.
void MakeAnswer(const SourceQuestion& q, std::string& answer) {
  constexpr std::string_view kSentence = "The right answer is ";
  const std::string& choice = q.choices[static_cast<size_t>(q.right - 1)];
  answer.clear();
  if (kSentence.size() + 3 + choice.size() <= kLongestCentredLine) answer += kSentence;
  answer.push_back(static_cast<char>('0' + q.right));  // 1 to 4
  answer += ") ";
  answer += choice;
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
  const size_t index = block_size_++;
  if (line.cut) {
    block_faults_.push_back({line.number, "the line is over " + std::to_string(kLongestLineKept) +
                                              " bytes long; a caller's line holds " +
                                              std::to_string(kLongestCentredLine)});
    block_faulty_ = true;
  }
  if (pc::PrintableAscii(text)) return TakeLine(index, line, text);
  converted_ = pc::Utf8LineToCp437(text);
  if (!converted_.fault.empty()) {
    block_faults_.push_back({line.number, converted_.fault});
    block_faulty_ = true;
  }
  TakeLine(index, line, converted_.bytes);
}

void SourceReader::TakeLine(size_t index, const StreamLine& line, std::string_view text) {
  SourceQuestion& q = question_;
  if (index == 0) {
    q.question.assign(text);
    q.line = line.number;
    q.offset = line.offset;
    q.right = 0;
    q.answer.clear();
    q.answer_line = 0;
    q.choice_lines = {};
    choices_ = 0;
    marked_ = {};
    answer_waits_ = false;
    return;
  }
  if (answer_waits_) {
    // The answer line before was not the last of the block.
    block_faults_.push_back({answer_line_, "the answer line (\"=\") comes once, last, after the choices"});
    block_faulty_ = true;
    q.answer.clear();
    answer_waits_ = false;
  }
  const char first = text.empty() ? '\0' : text[0];
  if (first == kAnswerMark) {
    q.answer.assign(AfterMark(text));
    answer_line_ = line.number;
    answer_waits_ = true;
    return;
  }
  const size_t c = choices_++;
  if (c >= q.choices.size()) return;  // counted, and told when the block ends
  q.choice_lines[c] = line.number;
  marked_[c] = first == kRightMark;
  q.choices[c].assign(marked_[c] ? AfterMark(text) : text);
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
  if (answer_waits_) {
    q.answer_line = answer_line_;
    if (q.answer.empty()) block_faults_.push_back({answer_line_, "the answer line is empty"});
  }
  const size_t count = choices_;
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
    if (!marked_[c]) continue;
    if (q.right != 0) block_faults_.push_back({q.choice_lines[c], "only one choice can be marked with \"*\""});
    q.right = static_cast<int>(c) + 1;
    if (q.choices[c].empty()) block_faults_.push_back({q.choice_lines[c], "the choice is empty"});
  }
  if (q.right == 0) block_faults_.push_back({q.line, "no choice is marked right: mark it with \"*\""});
  return block_faults_.size() == before && !block_faulty_;
}

void SourceReader::EndBlock() {
  if (block_size_ == 0) return;
  in_header_ = false;
  SourceQuestion& q = question_;
  bool sound = ReadBlock(q);
  ShownLines shown;
  if (sound) {
    const size_t before = block_faults_.size();
    // Only the lines the key and the faults look at are laid out. They came
    // through Line, which lets no control byte in, and the markers and key
    // would be the layout's own: only what is shown can be wrong.
    LayOutChoices(q, choices1_, choices2_);
    if (q.answer.empty()) MakeAnswer(q, made_answer_);
    // None has spaces at its ends for the door to trim: Line took them off
    // every line (and code page 437 makes none of another character), the
    // marks were taken off with the spaces after them, and a choice line
    // ends with its second choice, which is not empty.
    shown = {q.question, choices1_, choices2_, q.answer.empty() ? made_answer_ : q.answer};
    for (const LineFault& fault : ShownFaults(shown, q.choice_count == 2)) {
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
  block_faulty_ = false;
  if (!sound) return;
  if (q.category != category_) q.category = category_;  // kept from the question before
  q.difficulty = difficulty_;
  q.hash = QuestionHash(shown.question, shown.choices1, shown.choices2, key_);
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

void LayOutChoices(const SourceQuestion& q, std::string& line1, std::string& line2) {
  auto marked_size = [&](size_t c) { return c < q.choice_count ? q.choices[c].size() + 3 : 0; };
  const size_t column = std::max(marked_size(0), marked_size(2)) + kColumnGap;
  // Two choices side by side: "1) A", then from `column` on "2) B"; the
  // line made at its length at once and filled in.
  auto two_columns = [&](std::string& line, size_t left) {
    if (left >= q.choice_count) return line.clear();
    const std::string &a = q.choices[left], &b = q.choices[left + 1];
    line.resize(column + 3 + b.size());
    auto mark = [&line](size_t at, size_t c) {
      line[at] = static_cast<char>('1' + c);
      line[at + 1] = ')';
      line[at + 2] = ' ';
    };
    mark(0, left);
    a.copy(line.data() + 3, a.size());
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(3 + a.size()),
              line.begin() + static_cast<std::ptrdiff_t>(column), ' ');
    mark(column, left + 1);
    b.copy(line.data() + column + 3, b.size());
  };
  two_columns(line1, 0);
  two_columns(line2, 2);
}

void LayOutInto(const SourceQuestion& q, int number, game::QuestionRecord& r) {
  r.numberLine = std::to_string(number);
  r.questionText = q.question;
  LayOutChoices(q, r.choiceLine1, r.choiceLine2);
  if (q.answer.empty()) MakeAnswer(q, r.answerText);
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
  // Written even when there are no questions.
  for (const char* text : kClosingRecord) line(text);
  return bytes;
}

// Number, answer line and right key are left out, so a question keeps its key when it is
// renumbered or its answer reworded, but not when its choices change places.
std::string QuestionKey(const game::QuestionRecord& record) {
  return Trimmed(record.questionText) + "\n" + Trimmed(record.choiceLine1) + "\n" + Trimmed(record.choiceLine2);
}

uint64_t QuestionHash(std::string_view question, std::string_view choices1, std::string_view choices2,
                      std::string& key) {
  key.assign(question);
  key += '\n';
  key += choices1;
  key += '\n';
  key += choices2;
  return XXH3_64bits(key.data(), key.size());
}

uint64_t QuestionHash(const game::QuestionRecord& record, std::string& key) {
  return QuestionHash(pc::Trimmed(record.questionText), pc::Trimmed(record.choiceLine1),
                      pc::Trimmed(record.choiceLine2), key);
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
