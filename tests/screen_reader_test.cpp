// Screen-reader mode: the whole visits of the byte-for-byte tests again, the
// caller listening to his screen. His line carries plain lines only, each
// question, choice and result on a line of its own; the game and its files
// are as in the normal mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/terminal/plain_lines.h"
#include "whole_visit.h"

namespace {

using whole_visit::kVisits;
using whole_visit::PlayVisit;

// Only the door hook is set; the members of Extras left out keep their defaults.
const whole_visit::Extras kScreenReader{.door = [](door::Door& d) { d.SetScreenReader(true); }};

/// The lines of what the caller received, split at CR LF.
std::vector<std::string> LinesOf(const std::string& received) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each pass cuts at the next CR LF and goes on two bytes past it: "A\r\nB" gives "A", then start
  // is 3.
  for (size_t end = received.find("\r\n"); end != std::string::npos; end = received.find("\r\n", start)) {
    lines.push_back(received.substr(start, end - start));
    start = end + 2;
  }
  // The rest after the last CR LF counts too, even when empty: "A\r\n" gives "A" and "", and no
  // input gives one empty line.
  lines.push_back(received.substr(start));
  return lines;
}

// The whole line must match, so text run together with its neighbour on one line is not found.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

class ScreenReader : public ::testing::TestWithParam<whole_visit::VisitScript> {};

TEST_P(ScreenReader, TheCallerGetsPlainLinesOnly) {
  whole_visit::Played played = PlayVisit(GetParam(), kScreenReader);
  ASSERT_EQ(played.status, 0);
  ASSERT_EQ(played.pending, "");
  const std::string& got = played.received;
  for (size_t i = 0; i < got.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the 0x20 test below;
    // the cast prevents that.
    const auto byte = static_cast<unsigned char>(got[i]);
    ASSERT_FALSE(door::IsDrawingCharacter(byte)) << "a drawing character at byte " << i;
    // ESC (0x1B) fails here, and with it any colour or cursor sequence; BEL may pass, as the time
    // warnings end in it.
    ASSERT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n' || byte == '\a') << "control " << int{byte} << " at " << i;
    if (byte == '\r') {
      // At the last byte substr gives just "\r", so a CR that ends the output fails as well.
      ASSERT_EQ(got.substr(i, 2), "\r\n") << "a CR alone at " << i;
    }
  }
  // One blank line after text makes two CR LF pairs in a row; a third pair means a second blank
  // line.
  EXPECT_EQ(got.find("\r\n\r\n\r\n"), std::string::npos) << "more than one blank line";
  // rfind from position 0 looks at the first byte only; an empty line gives npos and passes.
  for (const std::string& line : LinesOf(got)) EXPECT_NE(line.rfind(' ', 0), 0u) << "a line starts blank: " << line;
}

TEST_P(ScreenReader, TheGameAndItsFilesAreAsInTheNormalMode) {
  whole_visit::Played normal = PlayVisit(GetParam());
  // The same script runs twice with only the mode changed, so a difference in the files comes from
  // the mode.
  whole_visit::Played plain = PlayVisit(GetParam(), kScreenReader);
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.files, normal.files);
}

// GoogleTest takes only unique names of letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Visits, ScreenReader, ::testing::ValuesIn(kVisits),
                         [](const auto& param_info) { return std::string(param_info.param.test_name); });

TEST(ScreenReader, EachQuestionChoiceAndResultIsALineOfItsOwn) {
  whole_visit::Played played = PlayVisit(kVisits[0], kScreenReader);
  const std::vector<std::string> lines = LinesOf(played.received);
  // Presence alone is checked, not order.
  for (const char* line :
       {"TEST BBS PRESENTS THE LORVO TRIVIA GAME", "===(  New Player Instructions For Lorvo Trivia )===",
        "Bulletin.  You Will See This Screen Only Once.  Enjoy Lorvo Trivia!", "<<< This Is Question Number  1 >>>",
        "Question 1?", "1) A 1", "2) B 1", "3) C 1", "4) D 1", "WIN!", "Question 2?", "Opps.........  You Missed It!",
        "Answer 2", "TEST BBS LORVO TRIVIA WINNERS AS OF 11-30-2026", "JANE CALLER                  0",
        "Thanks For Playing Lorvo Trivia", "RETURNING TO TEST BBS"})
    EXPECT_TRUE(HasLine(lines, line)) << line;
  // The prompt's line stays open for the caller's answer, so it ends with his 2.
  EXPECT_TRUE(HasLine(lines, "Press The Number Of Your Choice Or <5> To Return To TEST BBS: 2"));
}

TEST(ScreenReader, TheDailyChallengesChoicesAreLinesOfTheirOwnToo) {
  for (const whole_visit::VisitScript& visit : kVisits) {
    if (!visit.daily) continue;
    SCOPED_TRACE(visit.name);
    const std::vector<std::string> lines = LinesOf(PlayVisit(visit, kScreenReader).received);
    for (const char* line : {"Question 6?", "1) A 6", "2) B 6", "3) C 6", "4) D 6"})
      EXPECT_TRUE(HasLine(lines, line)) << line;
  }
}

TEST(ScreenReader, TheTimeWarningsAreShortLinesOfTheirOwn) {
  // Bound to the order of kVisits: the second script must last until the time is up.
  whole_visit::Played played = PlayVisit(kVisits[1], kScreenReader);
  const std::vector<std::string> lines = LinesOf(played.received);
  // The BEL comes before the CR LF, so LinesOf leaves it in the line.
  for (const char* line : {"You have 5 minutes remaining.\a", "You have 3 minutes remaining.\a",
                           "You have 1 minute remaining.\a", "Sorry, but your time is up!\a"})
    EXPECT_TRUE(HasLine(lines, line)) << line;
}

}  // namespace
