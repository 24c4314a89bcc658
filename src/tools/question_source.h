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
// The question, four choices with the right one marked "*", and an optional
// answer line after "=", shown after a wrong reply (made from the right
// choice when there is none). The build numbers the questions from 1, lays
// the choices out as "1) ... 2) ..." and "3) ... 4) ..." in two even
// columns, and closes the file with record 200.

#include <array>
#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/question_file.h"
#include "tools/question_check.h"

namespace tools {

/// One question as the sysop wrote it, in code page 437.
struct SourceQuestion {
  std::string question;
  std::array<std::string, 4> choices;
  int right = 0;       ///< the marked choice, 1 to 4
  std::string answer;  ///< empty: made from the right choice
  size_t line = 0;     ///< where the question stands in the source
  std::array<size_t, 4> choice_lines{};
  size_t answer_line = 0;
};

/// A source read: its questions, and every fault with its line.
struct SourceParse {
  std::vector<SourceQuestion> questions;
  std::vector<Fault> faults;
};

/// Reads a source. A question with a fault is not taken.
[[nodiscard]] SourceParse ParseQuestionSource(std::string_view utf8);

/// The question as a record of the question file, numbered `number`.
game::QuestionRecord LayOut(const SourceQuestion& question, int number);

/// The question file for these questions, in this order: numbered from 1,
/// CR LF line ends, record 200 at the end. At most 199 questions.
std::string QuestionFileBytes(const std::vector<SourceQuestion>& questions);

/// What makes two questions the same one, in a source or in a built file:
/// the question and its choice lines as laid out.
std::string QuestionKey(const game::QuestionRecord& record);
/// The keys of the questions a question file holds.
std::set<std::string> QuestionKeys(std::string_view question_file);

/// Picks `count` questions from the pool at random, in pool order: first
/// from those whose keys are not in `last`, the others only when too few
/// are left. The whole pool when it holds no more than `count`.
std::vector<SourceQuestion> PickQuestions(const std::vector<SourceQuestion>& pool, const std::set<std::string>& last,
                                          size_t count, std::mt19937_64& random);

}  // namespace tools
