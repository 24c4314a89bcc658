/*
 * Checks TextReader in both its ways of reading: with any line end accepted, and by the one that
 * OwnLineEnd finds in the text. Lines collects a whole text for the table of cases, where the line
 * end passed in is the one OwnLineEnd is expected to return.
 */
#include "pc/text_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

// The loop must ask AtEnd rather than stop at an empty line, since ReadLine returns "" both for a
// blank line and at the end.
std::vector<std::string> Lines(std::string_view text, LineEnd end) {
  TextReader r(text, end);
  std::vector<std::string> lines;
  while (!r.AtEnd()) lines.push_back(r.ReadLine());
  return lines;
}

TEST(TextReader, TakesCrLfBareLfAndBareCrAndStopsAtCtrlZ) {
  // The literal is split after \x1A because the a and f of "after" are hex digits and would join
  // the escape. CR CR LF makes two line ends, hence the empty line after "four".
  TextReader r("one\r\ntwo\nthree\rfour\r\r\nsix\x1A" "after");
  for (const char* line : {"one", "two", "three", "four", "", "six"}) EXPECT_EQ(r.ReadLine(), line);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.ReadLine(), "");
  EXPECT_EQ(r.Rest(), "");
}

TEST(TextReader, LineEndsAreTakenOneAtATime) {
  // A named string, since the constructor that would take a temporary std::string is deleted.
  std::string text = "a,\r\n\nb";
  TextReader r(text);
  EXPECT_EQ(r.Get(), 'a');
  EXPECT_FALSE(r.AtLineEnd());
  EXPECT_EQ(r.Get(), ',');
  EXPECT_TRUE(r.AtLineEnd());
  r.SkipLineEnd();  // CR LF is one line end
  EXPECT_EQ(r.position(), 4u);
  r.SkipLineEnd();
  r.SkipLineEnd();  // not at a line end: nothing taken
  EXPECT_EQ(r.Rest(), "b");
  r.SkipLine();
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.AtLineEnd());
}

// Read by its own line end, a CR or LF inside a line is part of the line.
TEST(TextReader, ByItsOwnLineEndAStrayCrOrLfStaysInItsLine) {
  // In the Ctrl-Z case the cut leaves just "A", so the bare LF behind it does not count and the
  // answer is the CR LF of a text of one line.
  struct Case {
    const char* what;
    std::string text;
    LineEnd own;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF",
       "COM1:\r\nJOHN\rSMITH\r\nA\nB\r\n\r\nlast",
       LineEnd::kCrLf,
       {"COM1:", "JOHN\rSMITH", "A\nB", "", "last"}},
      {"LF", "COM1:\nJOHN\rSMITH\n60\r\n\n", LineEnd::kLf, {"COM1:", "JOHN\rSMITH", "60\r", ""}},
      {"a CR in the first line", "A\rB\r\nC\r\n", LineEnd::kCrLf, {"A\rB", "C"}},
      {"a CR in the first line of LF ends", "A\rB\nC\n", LineEnd::kLf, {"A\rB", "C"}},
      {"CR alone, no LF anywhere", "A\rB\r", LineEnd::kCr, {"A", "B"}},
      {"one line", "ALONE", LineEnd::kCrLf, {"ALONE"}},
      {"after a Ctrl-Z", "A\x1A\nB\r\n", LineEnd::kCrLf, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OwnLineEnd(c.text), c.own);
    EXPECT_EQ(Lines(c.text, c.own), c.lines);
  }
  EXPECT_EQ(LineEndBytes(LineEnd::kCrLf), "\r\n");
  EXPECT_EQ(LineEndBytes(LineEnd::kLf), "\n");
  EXPECT_EQ(LineEndBytes(LineEnd::kCr), "\r");
}

}  // namespace
}  // namespace pc
