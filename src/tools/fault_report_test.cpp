/*
 * Checks how faults added one at a time become lines of text, and when two texts count as one
 * kind. The report tests write to a string stream and compare the whole output once the report is
 * destroyed, because its destructor tells the run still open. The others call SameKind directly,
 * first on chosen pairs, then against a plain byte-by-byte rule over every pair of generated
 * texts.
 */
#include "tools/fault_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tools {
namespace {

TEST(FaultReport, ARunOfOneKindIsToldAsARange) {
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    std::string told;
  };
  // In the third case the fault at 3 is told at once and those at 9, 15 and 21 are held; the one
  // at 22 is of another kind, so it flushes them as 9-21 before its own line.
  const std::vector<Case> cases = {
      {"one", {{3, "question 7 is never asked"}}, "F:3: question 7 is never asked\n"},
      {"two of a kind, each told",
       {{3, "question 7 is never asked"}, {9, "question 8 is never asked"}},
       "F:3: question 7 is never asked\nF:9: question 8 is never asked\n"},
      {"a run, then another kind",
       {{3, "question 7 is never asked"},
        {9, "question 8 is never asked"},
        {15, "question 9 is never asked"},
        {21, "question 10 is never asked"},
        {22, "the key is \"7\""}},
       "F:3: question 7 is never asked\n"
       "F:9-21: 3 more of this kind, the last: question 10 is never asked\n"
       "F:22: the key is \"7\"\n"},
      {"the numbers aside only: other words are another kind",
       {{1, "the question is 80 characters long"}, {2, "the answer line is 80 characters long"}},
       "F:1: the question is 80 characters long\nF:2: the answer line is 80 characters long\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    {
      // The block ends the report before the stream is read; otherwise the second case would lack
      // its line for 9.
      FaultReport report(out, "F");
      for (const Fault& f : c.faults) report.Add(f);
      // Faults held back in the open run are counted already.
      EXPECT_EQ(report.count(), c.faults.size());
    }
    EXPECT_EQ(out.str(), c.told);
  }
}

TEST(FaultReport, PlacesThatAreNotLinesAreNamed) {
  std::ostringstream out;
  {
    FaultReport report(out, "dump.json", {}, "result");
    report.Add({4, "left out: the same question as result 1"});
    report.Add({5, "left out: the same question as result 2"});
    report.Add({6, "left out: the same question as result 3"});
  }
  EXPECT_EQ(out.str(),
            "dump.json: result 4: left out: the same question as result 1\n"
            "dump.json: results 5-6: 2 more of this kind, the last: left out: the same question as result 3\n");
}

TEST(FaultReport, SameKindComparesTheWordsAndNotTheNumbers) {
  EXPECT_TRUE(SameKind("question 7 of 9", "question 12345 of 1"));
  EXPECT_FALSE(SameKind("question 7 of 9", "question 7 of"));
  EXPECT_FALSE(SameKind("question 7", "questions 7"));
  EXPECT_TRUE(SameKind("", ""));
}

/// The rule as it reads, a byte at a time: a run of digits on both sides is one, every other byte must match.
bool SameKindByteByByte(std::string_view a, std::string_view b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      while (i < a.size() && digit(a[i])) ++i;
      while (j < b.size() && digit(b[j])) ++j;
    } else if (a[i++] != b[j++]) {
      return false;
    }
  }
  // Anything left on one side is a difference, so "a1" and "a" are not of one kind.
  return i == a.size() && j == b.size();
}

// Every pair of short texts of letters and digits, alone and behind stretches
// longer than the eight bytes compared at once (one of them ending in a number
// that runs on into the text).
TEST(FaultReport, SameKindAgreesWithTheRuleAtEveryParting) {
  // The list grows while it is walked, by index because push_back may move it: 1 + 3 + 9 + 27 + 81
  // = 121 tails of up to four characters.
  std::vector<std::string> tails = {""};
  for (size_t k = 0; k < tails.size(); ++k)
    if (tails[k].size() < 4)
      for (char c : {'a', '1', '2'}) tails.push_back(tails[k] + c);
  std::vector<std::string> texts;
  // These heads are 0, 15 and 16 bytes long, so partings fall inside an eight-byte block as well
  // as right at its edge.
  for (const char* head : {"", "question 12 of ", "question 1234567"})
    for (const std::string& tail : tails) texts.push_back(head + tail);
  for (const std::string& a : texts)
    for (const std::string& b : texts) ASSERT_EQ(SameKind(a, b), SameKindByteByByte(a, b)) << a << " | " << b;
}

}  // namespace
}  // namespace tools
