/*
 * Builds art files in memory and checks how SplitSauce divides them into the text to show and the
 * record. Record makes the closing 128 bytes, which the cases put after art with or without a
 * Ctrl-Z and a comment block. The first test follows where the text ends, the second the values
 * read from the record.
 */
#include "pc/sauce.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/little_endian.h"
#include "pc/text.h"

namespace pc {
namespace {

/// A SAUCE record for ANSI art of the size given, with `comments` comment lines.
std::string Record(uint16_t columns, uint16_t lines, uint8_t comments, uint8_t flags = 0) {
  std::string record = "SAUCE00" + Fit("A Title", 35) + Fit("An Artist", 20) + Fit("A Group", 20) + "20270103";
  // The strings fill bytes 0 to 89 (7 + 35 + 20 + 20 + 8), so the fields set below fall in this
  // zero padding. The length must be exact: SplitSauce finds the record by counting back from the
  // end.
  record.resize(kSauceLength, '\0');
  record[94] = 1;  // character art
  record[95] = 1;  // ANSI
  PutLittleEndian<uint16_t>(record, 96, columns);
  PutLittleEndian<uint16_t>(record, 98, lines);
  record[104] = static_cast<char>(comments);
  record[105] = static_cast<char>(flags);
  return record;
}

TEST(Sauce, TheTextIsWhatStandsBeforeTheRecordItsCommentsAndTheCtrlZ) {
  const std::string art = "\x1B[0;1;31mHello\r\n";
  const std::string comment = "COMNT" + Fit("drawn for the door", 64) + Fit("second line", 64);
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    bool sauce;
    size_t comment_lines;
  };
  // In the case of a count with no block, three lines would need 5 + 3 * 64 = 197 bytes, but only
  // 17 stand before the record, so nothing is taken off.
  const Case cases[] = {
      {"no record", art, art, false, 0},
      {"a record after the Ctrl-Z", art + "\x1A" + Record(80, 25, 0), art, true, 0},
      {"a record without the Ctrl-Z", art + Record(80, 25, 0), art, true, 0},
      {"a comment block", art + "\x1A" + comment + Record(80, 25, 2), art, true, 2},
      {"a comment count with no block", art + "\x1A" + Record(80, 25, 3), art, true, 0},
      {"a Ctrl-Z and bytes after it, no record", art + "\x1A" + "editor junk", art, false, 0},
      {"shorter than a record", "SAUCE00", "SAUCE00", false, 0},
      {"nothing", "", "", false, 0},
  };
  for (const Case& c : cases) {
    ArtFile file = SplitSauce(c.bytes);
    EXPECT_EQ(file.text, c.text) << c.name;
    // Asserted, so that a missing record ends the test before sauce is dereferenced.
    ASSERT_EQ(file.sauce.has_value(), c.sauce) << c.name;
    if (c.sauce) {
      EXPECT_EQ(file.sauce->comment_lines, c.comment_lines) << c.name;
    }
  }
}

TEST(Sauce, SaysTheArtsSizeTypeAndColours) {
  // The string is a temporary, gone after this statement: file.text must not be read below, while
  // the sauce fields are copies.
  ArtFile file = SplitSauce("x\x1A" + Record(132, 50, 0, 1));
  ASSERT_TRUE(file.sauce);
  EXPECT_EQ(file.sauce->data_type, 1);
  EXPECT_EQ(file.sauce->file_type, 1);
  EXPECT_EQ(file.sauce->columns, 132);
  EXPECT_EQ(file.sauce->lines, 50);
  EXPECT_TRUE(file.sauce->ice_colours);
}

}  // namespace
}  // namespace pc
