/*
 * Holds LineStream to pc::TextReader on the same bytes, so the door's own reader supplies the
 * expected lines. Each text is read from memory and from a file, some with a line end right where
 * two reads meet. Other tests cover what is told after a Ctrl-Z, and the source form read from an
 * offset.
 */
#include "tools/line_stream.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "pc/text_reader.h"

namespace tools {
namespace {

std::vector<std::string> StreamLines(LineStream& in) {
  std::vector<std::string> lines;
  StreamLine line;
  while (in.Next(line)) {
    // Holds only for a stream counting from 1, so one opened at a later line is read with Next
    // directly.
    EXPECT_EQ(line.number, lines.size() + 1);
    lines.emplace_back(line.text);
  }
  return lines;
}

std::vector<std::string> DoorLines(const std::string& bytes) {
  pc::TextReader reader(bytes);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

// The door's ends, from memory and from a file read a chunk at a time, as
// the door's own reader reads them; a CR LF split between two reads is one end.
/// Lines of a thousand characters up to `edge`, then one whose end begins at `edge`.
std::string EndAt(size_t edge, const std::string& end) {
  // Each full line takes 1002 bytes. For an edge of 1048576 the loop stops after 1046 lines
  // (1048092 bytes), leaving 484 y's.
  std::string text;
  while (text.size() + 1002 < edge) text += std::string(1000, 'x') + "\r\n";
  return text + std::string(edge - text.size(), 'y') + end;
}

TEST(LineStream, ReadsTheDoorsLinesAsTheDoorDoes) {
  const size_t chunk = 1 << 20;  // what one read takes
  // EndAt(chunk - 1, ...) puts the CR in the first read's last byte, so a following LF comes with
  // the next read. A literal is split after \x1A where a b follows, which would count as another
  // hex digit.
  const std::vector<std::string> texts = {
      "", "a", "a\r\nb", "a\r\nb\r\n", "a\nb\rc\r\n\r\nd", "a\r\r\nb", "a\x1A" "b\r\n", "a\r\n\x1A" "junk",
      "\x1A", EndAt(chunk - 1, "\r\nnext\r\n"), EndAt(chunk - 1, "\rnext"), EndAt(chunk, "\r\nnext"),
      EndAt(chunk - 1, "\r"),
  };
  testing_support::TempDir dir;
  pc::DosFiles files(dir.path());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& text = texts[i];
    const std::vector<std::string> door = DoorLines(text);
    LineStream memory(text, LineEnds::kDoor);
    EXPECT_TRUE(StreamLines(memory) == door);
    testing_support::WriteFile(dir.path() + "/T.DAT", text);
    LineStream file(files, "t.dat", LineEnds::kDoor);
    ASSERT_EQ(file.error(), 0);
    EXPECT_TRUE(StreamLines(file) == door);
  }
}

TEST(LineStream, TellsWhereACtrlZEndedTheText) {
  struct Case {
    std::string text;
    size_t line;
    uint64_t after;
  };
  for (const Case& c : std::vector<Case>{{"a\x1A", 1, 0}, {"a\x1A" "bc", 1, 2}, {"a\r\n\x1A" "b", 2, 1}, {"\x1A", 1, 0}}) {
    LineStream in(c.text, LineEnds::kDoor);
    // The Ctrl-Z answers hold only once Next has said false.
    StreamLines(in);
    EXPECT_TRUE(in.ended_by_ctrl_z());
    EXPECT_EQ(in.ctrl_z_line(), c.line);
    EXPECT_EQ(in.bytes_after_ctrl_z(), c.after);
  }
}

TEST(LineStream, ReadsTheSourceFormFromAnOffset) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.path() + "/s.txt", "one\r\ntwo\n\x1A three\nfour");
  pc::DosFiles files(dir.path());
  LineStream whole(files, "s.txt", LineEnds::kSource);
  EXPECT_EQ(StreamLines(whole), (std::vector<std::string>{"one", "two", "\x1A three", "four"}));
  LineStream from(files, "s.txt", LineEnds::kSource, 9, 3);
  StreamLine line;
  ASSERT_TRUE(from.Next(line));
  EXPECT_EQ(std::string(line.text), "\x1A three");
  EXPECT_EQ(line.number, 3u);
  EXPECT_EQ(line.offset, 9u);
  LineStream missing(files, "none.txt", LineEnds::kSource);
  EXPECT_EQ(missing.error(), pc::doserr::kFileNotFound);
}

}  // namespace
}  // namespace tools
