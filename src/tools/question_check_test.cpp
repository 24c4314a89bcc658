/*
 * Checks CheckQuestionFile against a small sound file of eighteen lines held in memory. The
 * helpers each take a fresh copy of those lines and change, drop, insert or cut some of them; CrLf
 * joins the result into the bytes of a file. One test expects no faults at all, one runs a table
 * of broken files and compares each fault's line and a piece of its text, and the last puts two
 * slips in one file. Line numbers count from 1 throughout, as in Fault, while the vectors count
 * from 0.
 */
#include "tools/question_check.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace tools {
namespace {

using testing_support::CrLf;

/// Two questions and the closing record: a sound file to break one way at a time.
std::vector<std::string> SoundLines() {
  return {
      "1", "Who wrote Pride and Prejudice?", "1) George Eliot    2) Virginia Woolf",
      "3) Jane Austen     4) Mary Shelley", "Jane Austen wrote it.", "3",
      "2", "Which planet is red?", "1) Mars     2) Venus", "3) Earth    4) Saturn", "Mars is red.", "1",
      "200", "The last record brings the game back to question 1.", "-", "-", "-", "1",
  };
}

// Replaces one line and leaves the rest where they stand. `line` must be 1 to 18: With(7, "3")
// writes index 6, the number of question 2.
std::vector<std::string> With(size_t line, const std::string& text) {
  std::vector<std::string> lines = SoundLines();
  lines[line - 1] = text;
  return lines;
}

std::vector<std::string> Without(size_t line) {
  std::vector<std::string> lines = SoundLines();
  lines.erase(lines.begin() + static_cast<long>(line - 1));
  return lines;
}

// The new text becomes line `line`, and the old line there and those after it move down by one.
std::vector<std::string> Inserted(size_t line, const std::string& text) {
  std::vector<std::string> lines = SoundLines();
  lines.insert(lines.begin() + static_cast<long>(line - 1), text);
  return lines;
}

/// The sound file with its two questions numbered so.
std::vector<std::string> Numbers(const std::string& first, const std::string& second) {
  std::vector<std::string> lines = With(1, first);
  lines[6] = second;
  return lines;
}

// First(12) keeps both questions and drops the closing record. A count over 18 would add empty
// lines instead of cutting.
std::vector<std::string> First(size_t count) {
  std::vector<std::string> lines = SoundLines();
  lines.resize(count);
  return lines;
}

/// Questions 1 to `count` as the build lays them out, then record 200 at `closing_at`.
std::string Numbered(int count, int closing_at) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    if (n == closing_at) {
      for (const char* line : {"200", "The end.", "-", "-", "-", "1"}) lines.push_back(line);
      continue;
    }
    for (const std::string& line :
         {std::to_string(n), "Question " + std::to_string(n) + "?", std::string("1) A    2) B"),
          std::string("3) C    4) D"), std::string("It is A."), std::string("1")})
      lines.push_back(line);
  }
  return CrLf(lines);
}

TEST(CheckQuestionFile, TheShippedFileAndTheSmallOneAreSound) {
  EXPECT_TRUE(CheckQuestionFile(testing_support::ReadFile(testing_support::SourcePath("data/LORVO.DAT"))).empty());
  EXPECT_TRUE(CheckQuestionFile(CrLf(SoundLines())).empty());
  // LF line ends and a DOS end-of-file mark read as the door reads them.
  std::string lf;
  for (const std::string& line : SoundLines()) lf += line + "\n";
  EXPECT_TRUE(CheckQuestionFile(lf + "\x1A").empty());
  // 199 questions and then record 200: the fullest file that is still sound.
  EXPECT_TRUE(CheckQuestionFile(Numbered(200, 200)).empty());
}

// An empty `faults` means that the file must be found sound.
struct Broken {
  const char* what;
  std::string bytes;
  std::vector<std::pair<size_t, const char*>> faults;  ///< line, and a piece of the text
};

TEST(CheckQuestionFile, FindsEachFaultAtItsLine) {
  // One character over kLongestCentredLine, which is 78. The answer case puts two spaces at either
  // end and still expects 79, since the text is measured after trimming.
  const std::string long_question(79, 'Q');
  const std::vector<Broken> cases = {
      {"a record of five lines", CrLf(Without(4)), {{1, "question 1 has 5 lines"}}},
      {"a record of seven lines", CrLf(Inserted(3, "Which author?")), {{1, "question 1 has 7 lines"}}},
      {"a number repeated", CrLf(With(7, "1")), {{7, "question 1 is out of order or repeated"}}},
      {"a number missing", CrLf(With(7, "3")), {{7, "question 2 is missing"}}},
      {"two numbers missing", CrLf(With(7, "4")), {{7, "questions 2 and 3 are missing"}}},
      {"three numbers missing", CrLf(With(7, "5")), {{7, "questions 2 to 4 are missing"}}},
      {"numbers from 0", CrLf(Numbers("0", "1")), {{1, "the numbers start at 1, not 0"}}},
      {"no question 1", CrLf(Numbers("2", "3")), {{1, "the first question is number 2"}}},
      {"a number of a hundred digits", CrLf(With(7, std::string(100, '4'))),
       {{7, "question over 999999999 is never asked"}}},
      {"a number that is not one", CrLf(With(7, "2a")), {{7, "a question's number belongs here"}}},
      {"no record 200", CrLf(First(12)), {{12, "ends without record 200"}}},
      {"the file cut inside record 200", CrLf(Without(18)), {{13, "ends inside question 200: 5 of its six"}}},
      {"a key of 5", CrLf(With(6, "5")), {{6, "the key is \"5\""}}},
      {"a key with a space after it", CrLf(With(12, "1 ")), {{12, "the key is \"1 \""}}},
      {"a question too long to centre", CrLf(With(8, long_question)), {{8, "the question is 79 characters"}}},
      {"an answer too long to centre", CrLf(With(5, "  " + long_question + "  ")), {{5, "the answer line is 79"}}},
      {"an empty answer", CrLf(With(11, "   ")), {{11, "the answer line is empty"}}},
      {"a first choice line without its marker", CrLf(With(9, "Mars     2) Venus")),
       {{9, "must begin with \"1)\" and hold \"2)\""}}},
      {"a second choice line without the 4)", CrLf(With(10, "3) Earth    Saturn")),
       {{10, "must begin with \"3)\" and hold \"4)\""}}},
      {"a Ctrl-Z before the end", CrLf(SoundLines()) + "\x1A" + "junk", {{19, "a Ctrl-Z ends the file here"}}},
      {"a tab in a question", CrLf(With(8, "Which\tplanet is red?")), {{8, "stray byte 0x09"}}},
      {"an escape in a choice line", CrLf(With(4, "3) Jane \x1B[5m  4) Mary Shelley")), {{4, "stray byte 0x1B"}}},
      {"UTF-8 text", CrLf(With(8, "Which planet is r\xC3\xA9""d?")), {{8, "written in UTF-8"}}},
      // Code page 437 that only looks like UTF-8: an overlong form and a surrogate are none.
      {"code page 437 text", CrLf(With(8, "Which planet is \xC0\xAF \xED\xA0\x80?")), {}},
      {"more than 199 questions", Numbered(250, 200), {{1201, "50 questions stand after record 200"}}},
      // A second choice line left empty makes a question of two choices: 1 or 2 answers it.
      {"a two-choice question", CrLf(With(10, "")), {}},
      {"a two-choice question with a key of 3", CrLf(With(4, "   ")), {{6, "a question of two choices"}}},
      {"an empty file", "", {{1, "holds no questions"}}},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Fault> found = CheckQuestionFile(c.bytes);
    // Stops the test when the counts differ, as the loop below uses one index for both lists.
    ASSERT_EQ(found.size(), c.faults.size()) << (found.empty() ? "" : found[0].text);
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].line, c.faults[i].first) << found[i].text;
      EXPECT_NE(found[i].text.find(c.faults[i].second), std::string::npos) << found[i].text;
    }
  }
}

// One slip is told once: the check finds where the next record begins.
TEST(CheckQuestionFile, GoesOnAfterARecordOfTheWrongLength) {
  std::vector<std::string> lines = Without(4);
  lines[10] = "7";  // question 2's key, now on line 11
  std::vector<Fault> found = CheckQuestionFile(CrLf(lines));
  // Exactly two: the short record is told at its first line, and question 2 is still read from its
  // own number, so its key is the only other fault.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line, 1u);
  EXPECT_EQ(found[1].line, 11u);
  EXPECT_NE(found[1].text.find("the key is \"7\""), std::string::npos);
}

}  // namespace
}  // namespace tools
