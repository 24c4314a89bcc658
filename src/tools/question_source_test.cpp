#include "tools/question_source.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "tools/question_list.h"

namespace tools {
namespace {

using testing_support::CrLf;

constexpr const char* kThree =
    "\xEF\xBB\xBF# Three of the sysop's own, with a byte-order mark and CR LF ends\r\n"
    "\r\n"
    "Which planet is known as the red planet?\r\n"
    "  Venus\r\n"
    "* Mars\r\n"
    "  Jupiter\r\n"
    "  Saturn\r\n"
    "= Mars looks red from the iron in its dust.\r\n"
    "\r\n"
    "\r\n"
    "# a comment between questions\r\n"
    "Which symbol is in every e-mail address?\r\n"
    "&\r\n"
    "*@\r\n"
    "#\r\n"
    "%\r\n"
    "\r\n"
    "Who wrote \xE2\x80\x9CLes Mis\xC3\xA9rables\xE2\x80\x9D?\r\n"
    "Victor Hugo\t\r\n"
    "\xC3\x89mile Zola\r\n"
    "Honor\xC3\xA9 de Balzac\r\n"
    "* None of them \xE2\x80\x93 it was Dumas\r\n";

TEST(QuestionSource, BuildsASoundFileThatListsAsWritten) {
  SourceParse parse = ParseQuestionSource(kThree);
  ASSERT_TRUE(parse.faults.empty()) << parse.faults[0].line << ": " << parse.faults[0].text;
  ASSERT_EQ(parse.questions.size(), 3u);
  const std::string file = QuestionFileBytes(parse.questions);
  EXPECT_TRUE(CheckQuestionFile(file).empty());
  EXPECT_EQ(file, CrLf({
                      "1", "Which planet is known as the red planet?",
                      "1) Venus      2) Mars", "3) Jupiter    4) Saturn",
                      "Mars looks red from the iron in its dust.", "2",
                      "2", "Which symbol is in every e-mail address?",
                      "1) &    2) @", "3) #    4) %", "The right answer is 2) @", "2",
                      // UTF-8 in, code page 437 out; typographic quotes and dashes made plain
                      "3", "Who wrote \"Les Mis\x82rables\"?",
                      "1) Victor Hugo         2) \x90mile Zola", "3) Honor\x82 de Balzac    4) None of them - it was Dumas",
                      "The right answer is 4) None of them - it was Dumas", "4",
                      "200", "The last record brings the game back to question 1.", "-", "-", "-", "1",
                  }));
  std::vector<std::string> listed = ListQuestions(file);
  ASSERT_GE(listed.size(), 9u);
  EXPECT_EQ(listed[0], CentredLine("<<< This Is Question Number  1 >>>"));
  EXPECT_EQ(listed[2], std::string(19, ' ') + "Which planet is known as the red planet?");
  EXPECT_EQ(listed[4], CentredLine("1) Venus      2) Mars"));
  EXPECT_EQ(listed[7], CentredLine("Mars looks red from the iron in its dust."));
  EXPECT_EQ(listed[8], "Key: 2");
  EXPECT_EQ(listed.size(), 3 * 9u + 2);  // record 200 is not shown
}

TEST(QuestionSource, AnAnswerMadeFromALongChoiceKeepsWithinTheLine) {
  const std::string choice(64, 'x');
  SourceParse parse = ParseQuestionSource("Q?\n* " + choice + "\nb\nc\nd\n");
  ASSERT_TRUE(parse.faults.empty());
  EXPECT_EQ(LayOut(parse.questions[0], 1).answerText, "1) " + choice);
}

TEST(QuestionSource, RefusesEachFaultAtItsLine) {
  const std::string long_text(79, 'x');
  const std::vector<std::pair<std::string, std::pair<size_t, const char*>>> cases = {
      {"Q?\n*a\nb\nc\n", {1, "this question has 3 choices"}},
      {"Q?\n*a\nb\nc\nd\ne\n", {1, "this question has 5 choices"}},
      {"Q?\na\nb\nc\nd\n", {1, "no choice is marked right"}},
      {"Q?\n*a\nb\n*c\nd\n", {4, "only one choice can be marked"}},
      {"Q?\n*a\n= A.\nb\nc\nd\n", {3, "comes once, last"}},
      {"Q?\n*a\nb\nc\nd\n=\n", {6, "the answer line is empty"}},
      {"Q?\n*\nb\nc\nd\n", {2, "the choice is empty"}},
      {"\n\n" + long_text + "\n*a\nb\nc\nd\n", {3, "the question is 79 characters"}},
      {"Q?\n*" + std::string(40, 'a') + "\n" + std::string(32, 'b') + "\nc\nd\n",
       {3, "(choices 1 and 2 side by side)"}},
      {"Q?\n*a\nb\nc\nd\n= " + long_text + "\n", {6, "the answer line is 79 characters"}},
      {"Q?\n*a\nb\nc\nd\n\nR\xE9sum\xE9?\n*a\nb\nc\nd\n", {7, "column 2: byte 0xE9 is not UTF-8"}},
      {"Price in \xE2\x82\xAC?\n*a\nb\nc\nd\n", {1, "has no form in code page 437"}},
      // Only the shortest form of a character is UTF-8: no overlong form, no surrogate.
      {"Q\xC0\xAF?\n*a\nb\nc\nd\n", {1, "column 2: byte 0xC0 is not UTF-8"}},
      {"Q?\n*a\xE0\x80\xAF\nb\nc\nd\n", {2, "column 3: byte 0xE0 is not UTF-8"}},
      {"Q?\n*a\nb\xED\xA0\x80\nc\nd\n", {3, "column 2: byte 0xED is not UTF-8"}},
      {"Q?\n*a\nb\nc\xF4\x90\x80\x80\nd\n", {4, "column 2: byte 0xF4 is not UTF-8"}},
      {"Q\xC3?\n*a\nb\nc\nd\n", {1, "column 2: byte 0xC3 is not UTF-8"}},
      {"Q?\n*a\nb\nc\nd\xE2\x82\n", {5, "column 2: byte 0xE2 is not UTF-8"}},
      {"Q?\n*a\tA\nb\nc\nd\n", {2, "a tab; use spaces"}},
      {"Q?\n*a\nb\x1B[2J\nc\nd\n", {3, "control character 0x1B"}},
      {"Q?\n*a\nb\nc\nd\x1A\n", {5, "control character 0x1A"}},
  };
  for (const auto& [source, fault] : cases) {
    SCOPED_TRACE(source);
    SourceParse parse = ParseQuestionSource(source);
    ASSERT_EQ(parse.faults.size(), 1u) << parse.faults[0].text;
    EXPECT_EQ(parse.faults[0].line, fault.first) << parse.faults[0].text;
    EXPECT_NE(parse.faults[0].text.find(fault.second), std::string::npos) << parse.faults[0].text;
    // A question with a fault is never built.
    EXPECT_LT(parse.questions.size(), source.find("\n\n") == std::string::npos ? 1u : 2u);
  }
}

}  // namespace
}  // namespace tools
