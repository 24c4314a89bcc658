/*
 * Feeds Filter pieces of text and compares what comes out, joined, with what the caller should
 * get. The table covers line ends, blanks, drawing characters, control sequences and other
 * controls.
 */
#include "door/terminal/plain_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace door {
namespace {

TEST(PlainLines, SendsPlainLinesOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> sent;  // what the door sends, one SendRemote each
    std::string got;
  };
  // The split literals keep the `e` from being read as part of the hex escape before it.
  const Case cases[] = {
      {"a call's first clears send nothing", {"\r\n", "\r\n\r\n", "Hello\r\n"}, "Hello\r\n"},
      {"one blank line at most", {"A\r\n", "\r\n", "\r\n\r\n\r\n", "B"}, "A\r\n\r\nB"},
      {"centring and indents go", {"A\r\n", "          Centred", "\r\n", "      Prompt: "}, "A\r\nCentred\r\nPrompt: "},
      {"blanks inside a line stay", {"1) A    2) B"}, "1) A    2) B"},
      {"box and block characters",
       {"\xC9\xCD\xCD\xBB\r\n", "\xBA Text \xBA\r\n", "\xB1\xDB\xDC\xDF\xFE ok"},
       "Text  \r\nok"},
      {"sequences and other controls", {"\x1B[0;1;31mRed\x1B[0m\x01 \x1B(B"}, "Red? ?(B"},
      {"the bell and backspace pass", {"Warned\a\r\n", "ab\b \b"}, "Warned\a\r\nab\b \b"},
      {"a bare CR or LF is a line end", {"A\rB\nC"}, "A\r\nB\r\nC"},
      {"accented letters stay",
       {"Gr\x81\xE1"
        "e"},
       "Gr\x81\xE1"
       "e"},
  };
  for (const Case& c : cases) {
    // A new filter for each case starts at the top of a call; its pieces share it, so line ends in
    // separate pieces add up.
    PlainLines plain;
    std::string got;
    for (const std::string& text : c.sent) got += plain.Filter(text);
    EXPECT_EQ(got, c.got) << c.name;
  }
}

}  // namespace
}  // namespace door
