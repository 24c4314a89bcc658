#pragma once
// The sysop's own questions in a plain source form, and their compilation
// into the door's question file.
//
// The source is UTF-8 text, one question a block, blocks apart by blank
// lines; between blocks, a line whose first character is "#" is a comment:
//
//   Who wrote Pride and Prejudice?
//   George Eliot
//   Virginia Woolf
//   * Jane Austen
//   Mary Shelley
//   = Jane Austen wrote Pride and Prejudice.
//
// The question, four choices with the right one marked "*" (or two, for a
// true-or-false question), and an optional answer line after "=", shown
// after a wrong reply (made from the right choice when there is none). The
// build numbers the questions from 1, lays the choices out as "1) ... 2) ..."
// and "3) ... 4) ..." in two even columns (a two-choice question has its two
// on the first line and the second line empty), and closes the file with
// record 200.
//
// A pack is such a source with directives, lines that start with "@"
// between blocks: a header of "@title", "@author", "@licence" and "@source"
// before the first question, and "@category NAME" and "@difficulty easy",
// "medium" or "hard", each holding for the questions after it until the
// next such line. A source without them builds as it always has.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/question_file.h"
#include "tools/line_stream.h"
#include "tools/question_check.h"
#include "pc/utf8_text.h"

namespace tools {

/// How hard a pack says a question is.
enum class Difficulty : uint8_t { kNone, kEasy, kMedium, kHard };
/// "easy", "medium", "hard", or "" for none.
std::string_view DifficultyName(Difficulty difficulty);
/// The difficulty a name gives; kNone for a name that is none of the three.
Difficulty DifficultyNamed(std::string_view name);

/// A pack's header, as written (UTF-8); empty where not given.
struct PackHeader {
  std::string title, author, licence, source;
};

/// One question as the sysop wrote it, in code page 437.
struct SourceQuestion {
  std::string question;
  std::array<std::string, 4> choices;  ///< the last two empty for a two-choice question
  size_t choice_count = 4;             ///< 4, or 2
  int right = 0;       ///< the marked choice, 1 to choice_count
  std::string answer;  ///< empty: made from the right choice
  size_t line = 0;     ///< where the question stands in the source
  std::array<size_t, 4> choice_lines{};
  size_t answer_line = 0;
  uint64_t offset = 0;   ///< where its first line starts in the source
  std::string category;  ///< UTF-8, as the pack names it; empty when none
  Difficulty difficulty = Difficulty::kNone;
  uint64_t hash = 0;     ///< QuestionHash of its record, set by the reader
};

/// Reads a source a line at a time: each sound question and each fault goes
/// out as soon as its block has ended, in the order of the lines.
class SourceReader {
 public:
  using Take = std::function<void(const SourceQuestion&)>;
  using Tell = std::function<void(const Fault&)>;
  SourceReader(Take take, Tell tell) : take_(std::move(take)), tell_(std::move(tell)) {}

  void Line(const StreamLine& line);
  /// Ends the last block.
  void Finish() { EndBlock(); }

  const PackHeader& header() const { return header_; }
  /// True once a directive has been read: the source is a pack.
  bool has_directives() const { return has_directives_; }

 private:
  void Directive(size_t number, std::string_view text);
  /// Line `index` of a block (from 0), trimmed and in CP437, put where it
  /// goes in the question: its text, a choice or the answer.
  void TakeLine(size_t index, const StreamLine& line, std::string_view text);
  void EndBlock();
  /// The block's question complete; false (with the faults noted) when it is not one.
  bool ReadBlock(SourceQuestion& q);

  Take take_;
  Tell tell_;
  PackHeader header_;
  std::string category_;
  Difficulty difficulty_ = Difficulty::kNone;
  bool has_directives_ = false;
  bool in_header_ = true;
  std::array<size_t, 4> header_lines_{};
  // The block read so far, its lines taken into question_ as they come.
  size_t block_size_ = 0;
  bool block_faulty_ = false;  // a line's fault told as it was read: not UTF-8, no CP437 form, cut, out of place
  std::vector<Fault> block_faults_;
  size_t choices_ = 0;                // choice lines, the first four kept in question_
  std::array<bool, 4> marked_{};      // which of them is marked right
  bool answer_waits_ = false;         // the last line was an answer line
  size_t answer_line_ = 0;
  pc::Cp437Line converted_;               // a line that was not ASCII
  SourceQuestion question_;
  std::string choices1_, choices2_, made_answer_;  // the question's lines as laid out
  std::string key_;
};

/// A source read whole: its questions, and every fault with its line.
struct SourceParse {
  std::vector<SourceQuestion> questions;
  std::vector<Fault> faults;
  PackHeader header;
  bool has_directives = false;
};

/// Reads a source held in memory. A question with a fault is not taken.
[[nodiscard]] SourceParse ParseQuestionSource(std::string_view utf8);

/// The question as a record of the question file, numbered `number`.
game::QuestionRecord LayOut(const SourceQuestion& question, int number);
/// The same into a record whose strings are reused.
void LayOutInto(const SourceQuestion& question, int number, game::QuestionRecord& record);
/// The question's two choice lines as laid out (the second empty for two choices).
void LayOutChoices(const SourceQuestion& question, std::string& line1, std::string& line2);

/// The question file for these questions, in this order: numbered from 1,
/// CR LF line ends, record 200 at the end. At most 199 questions.
std::string QuestionFileBytes(const std::vector<SourceQuestion>& questions);

/// What makes two questions the same one, in a source or in a built file:
/// the question and its choice lines as laid out.
std::string QuestionKey(const game::QuestionRecord& record);
/// The key as a 64-bit hash, for the history and for telling questions apart
/// without keeping them; `key` is room for the key.
uint64_t QuestionHash(const game::QuestionRecord& record, std::string& key);
uint64_t QuestionHash(const game::QuestionRecord& record);
/// The same of the lines the key is made of, each trimmed as the door trims it.
uint64_t QuestionHash(std::string_view question, std::string_view choices1, std::string_view choices2,
                      std::string& key);
/// The keys of the questions a question file holds.
std::set<std::string> QuestionKeys(std::string_view question_file);

}  // namespace tools
