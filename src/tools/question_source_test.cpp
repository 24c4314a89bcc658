/*
 * Tests the reader of plain-text question sources and what is built from them. Sources are given
 * as literals, parsed whole by ParseQuestionSource, and the result is compared with the exact
 * record file, the laid-out record or the listing callers see. Faults are tested in tables, where
 * a small source pairs with the line and the words expected of its single fault. The last test
 * feeds lines from a file through LineStream into SourceReader and demands the same questions as
 * the whole-text parse, then tries a line too long to keep.
 */
#include "tools/question_source.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "pc/dos_files.h"
#include "tools/question_list.h"
#include "pc/utf8_text.h"

namespace tools {
namespace {

using testing_support::CrLf;

// Holds the forms a sound source may take at once: a byte-order mark, comments and double blank
// lines between blocks, indented choices, "*" with and without a space after it, and a tab at a
// line's end. In the second question "#" is a choice, because a comment is only recognised outside
// a block. Only the first question has an "=" line, so the other two must have their answer text
// made for them.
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
  // The message reads faults[0] only when the assertion fails, which is when there is at least one
  // fault to read.
  ASSERT_TRUE(parse.faults.empty()) << parse.faults[0].line << ": " << parse.faults[0].text;
  ASSERT_EQ(parse.questions.size(), 3u);
  const std::string file = QuestionFileBytes(parse.questions);
  EXPECT_TRUE(CheckQuestionFile(file).empty());
  // Each record is six lines: number, question, two lines of choices, answer, key. The second
  // column starts four spaces after the longer left-hand choice: "3) Jupiter" is 10 characters, so
  // "2)" and "4)" both start after 14, and "1) Venus" is padded with six spaces. The closing
  // record, 200, has 1 as its key.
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
  // A listed question takes nine lines: the heading is at 0, the question at 2, the choices from
  // 4, the answer at 7 and the key at 8. The size is asserted first so that the fixed indexes
  // below stay in range.
  std::vector<std::string> listed = ListQuestions(file);
  ASSERT_GE(listed.size(), 9u);
  EXPECT_EQ(listed[0], CentredLine("<<< This Is Question Number  1 >>>"));
  // The spaces are written out here instead of calling CentredLine, so the position is pinned by
  // number: the question is 40 characters long and starts in column 20.
  EXPECT_EQ(listed[2], std::string(19, ' ') + "Which planet is known as the red planet?");
  EXPECT_EQ(listed[4], CentredLine("1) Venus      2) Mars"));
  EXPECT_EQ(listed[7], CentredLine("Mars looks red from the iron in its dust."));
  EXPECT_EQ(listed[8], "Key: 2");
  EXPECT_EQ(listed.size(), 3 * 9u + 2);  // record 200 is not shown
  // Each question's key, taken as it was read, is the key of its record in the file.
  for (size_t k = 0; k < parse.questions.size(); ++k)
    EXPECT_EQ(parse.questions[k].hash, QuestionHash(LayOut(parse.questions[k], static_cast<int>(k) + 1))) << k;
}

// "The right answer is 1) " is 23 characters, which with a choice of 64 would make 87, more than a
// line may hold. The lead-in is then dropped and 67 characters remain. The choices still fit side
// by side: 67, four spaces and "2) b" make 75.
TEST(QuestionSource, AnAnswerMadeFromALongChoiceKeepsWithinTheLine) {
  const std::string choice(64, 'x');
  SourceParse parse = ParseQuestionSource("Q?\n* " + choice + "\nb\nc\nd\n");
  ASSERT_TRUE(parse.faults.empty());
  EXPECT_EQ(LayOut(parse.questions[0], 1).answerText, "1) " + choice);
}

// Each source has one thing wrong and must give exactly one fault, so a mistake may not set off a
// string of others. A wrong number of choices, or no marked choice, is told at the question's
// line; a fault in a single line is told at that line, with blank lines counted.
TEST(QuestionSource, RefusesEachFaultAtItsLine) {
  // One character more than a question or an answer line may have.
  const std::string long_text(79, 'x');
  // Each entry is a source, then the line and a piece of the message. In the side-by-side case
  // both choices fit alone, but 43 characters, a gap of 4 and 35 more make 82, and the fault falls
  // on the second of the pair. The literal with 0x9B is split in two because a hex escape takes in
  // every hex digit after it, and the "2" would otherwise become part of it.
  const std::vector<std::pair<std::string, std::pair<size_t, const char*>>> cases = {
      {"Q?\n*a\nb\nc\n", {1, "this question has 3 choices"}},
      {"Q?\n*a\n", {1, "this question has 1 choice;"}},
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
      {"Q \xC2\x9B" "2J?\n*a\nb\nc\nd\n", {1, "column 3: control character 0x9B"}},  // C1's CSI
  };
  for (const auto& [source, fault] : cases) {
    SCOPED_TRACE(source);
    SourceParse parse = ParseQuestionSource(source);
    ASSERT_EQ(parse.faults.size(), 1u) << parse.faults[0].text;
    EXPECT_EQ(parse.faults[0].line, fault.first) << parse.faults[0].text;
    EXPECT_NE(parse.faults[0].text.find(fault.second), std::string::npos) << parse.faults[0].text;
    // The message may quote the bad input, so it is itself put through the text check: it must be
    // valid UTF-8 without control characters, even where the source holds an ESC or a broken
    // sequence.
    EXPECT_EQ(pc::Utf8TextFault(parse.faults[0].text), "") << "a fault shows no byte a terminal acts on";
    // A question with a fault is never built.
    EXPECT_LT(parse.questions.size(), source.find("\n\n") == std::string::npos ? 1u : 2u);
  }
}


// With two choices everything fits on the first line and the second stays empty. The record must
// still be recognised as a two-choice one, pass the file check, and give the same hash as the
// parsed question.
TEST(QuestionSource, ATwoChoiceQuestionLaysOutOnTheFirstLine) {
  SourceParse parse = ParseQuestionSource("The Sun is a star.\n* True\nFalse\n");
  ASSERT_TRUE(parse.faults.empty()) << parse.faults[0].text;
  ASSERT_EQ(parse.questions.size(), 1u);
  game::QuestionRecord r = LayOut(parse.questions[0], 1);
  EXPECT_EQ(r.choiceLine1, "1) True    2) False");
  EXPECT_EQ(r.choiceLine2, "");
  EXPECT_EQ(r.answerText, "The right answer is 1) True");
  EXPECT_EQ(r.correctKey, "1");
  EXPECT_TRUE(game::IsTwoChoice(r));
  EXPECT_TRUE(CheckQuestionFile(QuestionFileBytes(parse.questions)).empty());
  EXPECT_EQ(parse.questions[0].hash, QuestionHash(r));
}

// The second heading gives difficulty before category, the reverse of the first, so neither may
// depend on the other's place. A directive may also stand directly above a question, with no blank
// line between, as "@difficulty easy" does above Q1.
constexpr const char* kPack =
    "# A pack: a header, then categories and difficulties that hold until the next\n"
    "@title  Our own: Science\n"
    "@author The developers\n"
    "@licence CC0\n"
    "@source Written for the tests\n"
    "@category Science\n"
    "\n"
    "@difficulty easy\n"
    "Q1?\n* a\nb\nc\nd\n"
    "\n"
    "Q2?\n* a\nb\n"
    "\n"
    "@difficulty hard\n"
    "@category Nature\n"
    "\n"
    "Q3?\n* a\nb\nc\nd\n";

TEST(QuestionSource, APackGivesItsHeaderAndEachQuestionItsCategoryAndDifficulty) {
  SourceParse parse = ParseQuestionSource(kPack);
  ASSERT_TRUE(parse.faults.empty()) << parse.faults[0].line << ": " << parse.faults[0].text;
  EXPECT_TRUE(parse.has_directives);
  EXPECT_EQ(parse.header.title, "Our own: Science");
  EXPECT_EQ(parse.header.author, "The developers");
  EXPECT_EQ(parse.header.licence, "CC0");
  EXPECT_EQ(parse.header.source, "Written for the tests");
  ASSERT_EQ(parse.questions.size(), 3u);
  // Q2 has no directive of its own and keeps Science and easy from Q1; Q3 takes both of the later
  // values.
  const std::vector<std::pair<std::string, Difficulty>> expected = {
      {"Science", Difficulty::kEasy}, {"Science", Difficulty::kEasy}, {"Nature", Difficulty::kHard}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(parse.questions[i].category, expected[i].first) << i;
    EXPECT_EQ(parse.questions[i].difficulty, expected[i].second) << i;
  }
  // A pack may mix questions of two and of four choices.
  EXPECT_EQ(parse.questions[1].choice_count, 2u);
  // The directives change nothing a caller sees: the same questions without them build the same file.
  SourceParse plain = ParseQuestionSource("Q1?\n* a\nb\nc\nd\n\nQ2?\n* a\nb\n\nQ3?\n* a\nb\nc\nd\n");
  EXPECT_FALSE(plain.has_directives);
  // Category and difficulty stay with the parsed question and never reach the built file, so both
  // builds must match byte for byte.
  EXPECT_EQ(QuestionFileBytes(parse.questions), QuestionFileBytes(plain.questions));
}

// These sources are mostly a lone directive, so exactly one fault also shows that a source without
// questions is not a fault in itself. Where the directive's own name is quoted, control characters
// and broken bytes appear as "?", as ESC and BEL do in the "owned" case. A repeated header line is
// told at the second one and names the line of the first.
TEST(QuestionSource, RefusesEachFaultyDirectiveAtItsLine) {
  const std::vector<std::pair<std::string, std::pair<size_t, const char*>>> cases = {
      {"@colour red\n", {1, "unknown directive \"@colour\""}},
      {"@category\n", {1, "@category needs a value"}},
      {"@title   \t\n", {1, "@title needs a value"}},
      {"@difficulty tough\n", {1, "the difficulty is \"tough\"; it is easy, medium or hard"}},
      {"@title A\n@title B\n", {2, "@title is given twice: the header gives it at line 1"}},
      {"Q?\n* a\nb\n\n@author Late\n", {5, "@author belongs to the pack's header, before the first question"}},
      {"@source caf\xC3\n", {1, "is not UTF-8"}},
      {"@\x1B]0;owned\x07 x\n", {1, "unknown directive \"@?]0;owned?\""}},
      {"@caf\xC3 x\n", {1, "unknown directive \"@caf?\""}},
  };
  for (const auto& [source, fault] : cases) {
    SCOPED_TRACE(source);
    SourceParse parse = ParseQuestionSource(source);
    // The message shows the second fault, the one that should not be there, and guards its index
    // for a source that gave none.
    ASSERT_EQ(parse.faults.size(), 1u) << (parse.faults.size() > 1 ? parse.faults[1].text : "");
    EXPECT_EQ(parse.faults[0].line, fault.first) << parse.faults[0].text;
    EXPECT_NE(parse.faults[0].text.find(fault.second), std::string::npos) << parse.faults[0].text;
    EXPECT_EQ(pc::Utf8TextFault(parse.faults[0].text), "") << "a fault shows no byte a terminal acts on";
  }
  // Inside a block an "@" is text, as a "#" is.
  SourceParse inside = ParseQuestionSource("Which symbol is in an e-mail address?\n* @\n#\n");
  EXPECT_TRUE(inside.faults.empty());
  EXPECT_FALSE(inside.has_directives);
}

// A source read from a file a chunk at a time reads as the same bytes in memory.
TEST(QuestionSource, AFileReadInChunksReadsAsTheBytesInMemory) {
  // Builds a pool of more than a megabyte. Every seventh question starts a new category, odd ones
  // have four choices and even ones two, and the added lines end in a bare LF among CR LF ones, so
  // both line ends are met in one file.
  testing_support::TempDir dir;
  std::string source;
  for (int n = 0; n < 40000; ++n)
    source += (n % 7 == 0 ? "@category C" + std::to_string(n % 3) + "\n\n" : "") + "Question " + std::to_string(n) +
              "?\r\n* yes\r\nno\r\n" + (n % 2 ? "maybe\nnever\n" : "") + "\n";
  testing_support::WriteFile(dir.path() + "/pool.txt", source);
  SourceParse whole = ParseQuestionSource(source);
  ASSERT_TRUE(whole.faults.empty());
  std::vector<SourceQuestion> streamed;
  // Questions and faults come out through callbacks as lines go in; any fault here fails the test.
  SourceReader reader([&](const SourceQuestion& q) { streamed.push_back(q); }, [](const Fault&) { FAIL(); });
  pc::DosFiles files(dir.path());
  // The file was written as "pool.txt" and is opened as "POOL.TXT": DosFiles finds names without
  // regard to case.
  LineStream in(files, "POOL.TXT", LineEnds::kSource);
  ASSERT_EQ(in.error(), 0);
  StreamLine line;
  while (in.Next(line)) reader.Line(line);
  // Tells the reader that no more lines follow; a last block with no blank line after it has no
  // other sign of its end.
  reader.Finish();
  ASSERT_EQ(streamed.size(), whole.questions.size());
  // Record 200 closes a question file, so 199 questions are the most one can hold, and only that
  // many of the pool are built.
  EXPECT_EQ(QuestionFileBytes({streamed.begin(), streamed.begin() + 199}),
            QuestionFileBytes({whole.questions.begin(), whole.questions.begin() + 199}));
  // Samples 41 of the 40000 questions. The step is odd and no multiple of 3 or 7, so the samples
  // fall on both numbers of choices, all three categories and different distances from the last
  // directive.
  for (size_t i = 0; i < streamed.size(); i += 997) {
    EXPECT_EQ(streamed[i].offset, whole.questions[i].offset);
    EXPECT_EQ(streamed[i].line, whole.questions[i].line);
    EXPECT_EQ(streamed[i].hash, whole.questions[i].hash);
    EXPECT_EQ(streamed[i].category, whole.questions[i].category);
  }
  // A line of a file longer than is kept is cut there, and told once.
  testing_support::WriteFile(dir.path() + "/long.txt", "Q?\n* " + std::string(3 * kLongestLineKept, 'a') + "\nb\n");
  // The marked choice runs to three times the kept length. The stream must hand it over once,
  // marked as cut, and go on with the next line: three lines in all, with only the second cut.
  std::vector<Fault> faults;
  SourceReader cut([](const SourceQuestion&) { FAIL(); }, [&](const Fault& f) { faults.push_back(f); });
  LineStream long_lines(files, "long.txt", LineEnds::kSource);
  size_t lines = 0;
  while (long_lines.Next(line)) {
    cut.Line(line);
    ++lines;
    EXPECT_EQ(line.cut, line.number == 2);
  }
  cut.Finish();
  EXPECT_EQ(lines, 3u);
  // Only the first fault is pinned down, so other faults may follow it.
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0].line, 2u);
  EXPECT_NE(faults[0].text.find("the line is over 65536 bytes long"), std::string::npos) << faults[0].text;
}

}  // namespace
}  // namespace tools
