/*
 * Exercises the question file's loader, its numbered search and the cutting of choice lines. The
 * usual path is to load bytes, search for a number and look at the current record. The search
 * takes the wanted number by reference and rewrites it when it falls back to question 1, so the
 * tests read that variable afterwards to learn what was found. One test reads the shipped data
 * file and one goes through a temporary directory; the others work on text held in memory.
 */
#include "game/question_file.h"

#include <gtest/gtest.h>

#include "door/number_text.h"
#include "game_support.h"
#include "harness.h"
#include "pc/dos_files.h"

namespace {

using game::QuestionFile;
using game_test::QuestionFileText;
using game_test::QuestionRecordText;

/// The numbers the search finds one after another, starting from `wanted`,
/// each next search wanting the number after the one found.
std::vector<float> Walk(QuestionFile& file, float wanted, int steps) {
  // The search writes any fallback into `wanted`, so the list holds the numbers found, not those
  // asked for. A search that gives up ends the list early, and it then differs from the expected
  // one by its length.
  std::vector<float> found;
  for (int i = 0; i < steps; ++i) {
    if (!file.Search(wanted)) break;
    found.push_back(wanted);
    wanted += 1;
  }
  return found;
}

TEST(QuestionFile, ShippedFileHas199QuestionsThenRecord200InTheSixLineLayout) {
  // The emptiness check must stay ahead of the `substr`, whose start would wrap below zero on an
  // empty string.
  std::string bytes = testing_support::ReadFile(testing_support::SourcePath("data/LORVO.DAT"));
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(bytes.substr(start, at - start));
  // Nothing may follow the last line end, or the split would have dropped it. The count after this
  // has to be an ASSERT, because the loop indexes `lines` up to 1199.
  ASSERT_EQ(start, bytes.size());
  ASSERT_EQ(lines.size(), 200u * 6);
  for (size_t k = 0; k < 200; ++k) {
    SCOPED_TRACE("record " + std::to_string(k + 1));
    // Record k takes lines k * 6 to k * 6 + 5: k = 1 starts at line index 6.
    const std::string* rec = &lines[k * 6];
    EXPECT_EQ(rec[0], std::to_string(k + 1));
    for (int i = 0; i < 6; ++i) {
      EXPECT_LE(rec[i].size(), 78u) << rec[i];
      // A stray CR or LF would count as a line end and shift every later record's lines; a Ctrl-Z
      // would end the file there.
      EXPECT_EQ(rec[i].find_first_of("\r\n\t\x1A"), std::string::npos);
    }
    for (int i = 1; i <= 4; ++i) EXPECT_NE(rec[i].find_first_not_of(' '), std::string::npos) << "line " << i + 1;
    EXPECT_TRUE(rec[5] == "1" || rec[5] == "2" || rec[5] == "3" || rec[5] == "4") << rec[5];
    // Record 200 is exempt from the choice layout, as the search never stops at it: reading it
    // turns the wanted number into 1.
    if (k < 199) {
      // The choices are the numbered four, and the right one is among them.
      EXPECT_EQ(rec[2].rfind("1) ", 0), 0u);
      EXPECT_NE(rec[2].find("2) "), std::string::npos);
      EXPECT_EQ(rec[3].rfind("3) ", 0), 0u);
      EXPECT_NE(rec[3].find("4) "), std::string::npos);
    }
  }
  QuestionFile file;
  file.Load(bytes);
  EXPECT_EQ(file.record_count(), 200u);
}

TEST(QuestionFile, SearchGoesOnInOrderAndRecord200LeadsBackToQuestion1) {
  QuestionFile file;
  file.Load(QuestionFileText(1, 199));
  // After 199 the wanted number is 200; reading that record makes it 1, and the search wraps to
  // the first record.
  EXPECT_EQ(Walk(file, 197, 5), (std::vector<float>{197, 198, 199, 1, 2}));
  EXPECT_EQ(file.Current().questionText, "Question 2?");
}

TEST(QuestionFile, WantedNumbersNoRecordCarriesFallBackToQuestion1) {
  struct Case {
    const char* what;
    std::string file;
    float wanted;
    std::vector<float> walk;
  };
  // For example, with questions 1 to 5 and no record 200, the walk from 4 finds 4 and 5, then
  // wants 6. Five records go by unmatched, the wanted number becomes 1, and the next record read
  // is question 1.
  const std::vector<Case> cases = {
      {"a shorter file: a first pick of 120 passes record 200", QuestionFileText(1, 50), 120, {1, 2}},
      {"a shorter file: question 1 follows question 50", QuestionFileText(1, 50), 49, {49, 50, 1}},
      {"no record 200: after a whole pass the wanted number becomes 1", QuestionFileText(1, 5, false), 4,
       {4, 5, 1, 2}},
      {"no record 200 and a number beyond the file", QuestionFileText(1, 5, false), 150, {1}},
      {"a record cut short by the end of the file is ignored",
       QuestionFileText(1, 2, false) + "3\r\nQuestion 3?\r\n1) A    2) B\r\n", 3, {1}},
      {"the last line may lack its line end",
       QuestionFileText(1, 1, false) + "2\r\nQ2\r\nA\r\nB\r\nAnswer\r\n2", 2, {2, 1}},
      {"bare LF line ends read as CR LF would", "1\nQ1\nA\nB\nAns\n2\n2\nQ2\nA\nB\nAns\n3\n", 1, {1, 2, 1}},
      {"bare CR line ends too", "1\rQ1\rA\rB\rAns\r2\r2\rQ2\r\r\rAns\r3", 2, {2, 1}},
      {"a Ctrl-Z ends the file", QuestionFileText(1, 2, false) + "\x1A" + QuestionRecordText(3), 3, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuestionFile file;
    file.Load(c.file);
    // The expected list's length sets the number of steps, so a list of {1} checks the first find
    // and nothing after it.
    EXPECT_EQ(Walk(file, c.wanted, static_cast<int>(c.walk.size())), c.walk);
  }
}

TEST(QuestionFile, SearchGivesUpWhenNoRecordCarriesTheNumberNor1) {
  // With records 2 and 200, the 200 makes the wanted number 1 and restarts the count at itself;
  // record 2 then completes a pass without a match, and the search stops. Sixty blank lines make
  // ten whole records, so that case also runs the search, unlike the empty file.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no question 1 and no record 200", QuestionRecordText(2) + QuestionRecordText(3)},
      {"only record 200", QuestionRecordText(200)},
      {"record 200 and no question 1", QuestionRecordText(2) + QuestionRecordText(200)},
      {"an empty file", ""},
      {"a file that ends inside its first record", "1\r\nQuestion 1?\r\n"},
      {"a file of blank lines", std::string(60, '\n')},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    QuestionFile file;
    file.Load(bytes);
    // No case holds a question 7, so a file with whole records has to fall back to 1 before it
    // fails.
    float wanted = 7;
    EXPECT_FALSE(file.Search(wanted));
  }
}

TEST(QuestionFile, ASearchForTheSameNumberGoesOnFromTheRecordAfterTheCurrentOne) {
  // The reply " " searches again with the wanted number unchanged: the search
  // reads on past the current record, through record 200, to question 1.
  QuestionFile file;
  file.Load(QuestionFileText(1, 3));
  float wanted = 2;
  ASSERT_TRUE(file.Search(wanted));
  // Record 3 does not match, record 200 turns the wanted 2 into 1, and the wrap reaches question
  // 1.
  ASSERT_TRUE(file.Search(wanted));
  EXPECT_EQ(wanted, 1);
  EXPECT_EQ(file.Current().numberLine, "1");

  // Two records of the same number: the second is found next.
  QuestionFile twice;
  twice.Load(QuestionRecordText(5, "1") + QuestionRecordText(6) + QuestionRecordText(5, "3"));
  wanted = 5;
  ASSERT_TRUE(twice.Search(wanted));
  EXPECT_EQ(twice.Current().correctKey, "1");
  ASSERT_TRUE(twice.Search(wanted));
  EXPECT_EQ(twice.Current().correctKey, "3");
}

TEST(QuestionFile, CurrentGivesTheSixLinesAsTheyStand) {
  QuestionFile file;
  // Blanks at either end of a line belong to the record and must survive loading.
  file.Load("7\r\n  What is it?  \r\n1) A  2) B \r\n3) C  4) D\r\n It is A.\r\n2 \r\n");
  float wanted = 7;
  ASSERT_TRUE(file.Search(wanted));
  game::QuestionRecord r = file.Current();
  EXPECT_EQ(r.numberLine, "7");
  EXPECT_EQ(r.questionText, "  What is it?  ");
  EXPECT_EQ(r.choiceLine1, "1) A  2) B ");
  EXPECT_EQ(r.choiceLine2, "3) C  4) D");
  EXPECT_EQ(r.answerText, " It is A.");
  EXPECT_EQ(r.correctKey, "2 ");  // compared as it stands: matches no reply
}

TEST(QuestionFile, OpenReadsTheFileAndReportsOneThatCannotBeRead) {
  testing_support::TempDir dir;
  pc::DosFiles files(dir.path());
  QuestionFile file;
  EXPECT_EQ(file.Open(files, "LORVO.DAT"), pc::doserr::kFileNotFound);
  EXPECT_FALSE(file.is_open());

  testing_support::WriteFile(dir.path() + "/lorvo.dat", QuestionFileText(1, 3));
  EXPECT_EQ(file.Open(files, "LORVO.DAT"), 0);  // DOS names match without regard to case
  EXPECT_TRUE(file.is_open());
  // Three questions and the closing record 200.
  EXPECT_EQ(file.record_count(), 4u);
  file.Close();
  EXPECT_FALSE(file.is_open());
}

TEST(SplitChoices, CutsALineBeforeEachNumberedChoiceItsColumnsSetApart) {
  struct Case {
    const char* line;
    std::vector<std::string> choices;
  };
  // Leading blanks before "(3)" cause a cut with nothing in front of it; that empty piece is
  // dropped, as is the one a blank line leaves.
  const Case cases[] = {
      {"1) George Eliot    2) Virginia Woolf", {"1) George Eliot", "2) Virginia Woolf"}},
      {"  (3) Tea  (4) Coffee  ", {"(3) Tea", "(4) Coffee"}},
      {"1. Paris   2. Rome", {"1. Paris", "2. Rome"}},
      {"1) True    2) False", {"1) True", "2) False"}},
      {"1) In 1999  2000 was a leap year", {"1) In 1999  2000 was a leap year"}},  // no number's mark after 2000
      {"1) New  York 2) Boston", {"1) New  York 2) Boston"}},                      // one blank: no column
      {"3) Only one", {"3) Only one"}},
      {"   ", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(game::SplitChoices(c.line), c.choices) << c.line;
}

}  // namespace
