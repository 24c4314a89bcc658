/*
 * Holds the built-in texts to the rules that a sysop's own texts must meet, and checks that the
 * starting file and the checker agree with the parser. The first test goes through the rows
 * themselves, the second writes them to a file and reads it back, and the third feeds the checker
 * a small file with faults. They use the programs' real rows, so rewording a text quoted here, or
 * changing its width or markers, means changing the expectations too.
 */
#include "tools/caller_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/game_texts.h"

namespace tools {
namespace {

/// The markers a text holds, blank-separated, in order.
std::string MarkersIn(const std::string& text) {
  // "@A@ to @B@" gives "@A@ @B@"; a last @ without a partner ends the search.
  std::string found;
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    size_t end = text.find('@', at + 1);
    if (end == std::string::npos) break;
    found += (found.empty() ? "" : " ") + text.substr(at, end - at + 1);
    // Steps onto the closing @, so the next search starts behind it and does not take it for the
    // start of another marker.
    at = end;
  }
  return found;
}

TEST(CallerTextRows, EachBuiltInTextStandsByItsRow) {
  std::set<std::string> keys;
  for (const door::TextRow* row : AllTextRows()) {
    const std::string text = row->text;
    EXPECT_TRUE(keys.insert(row->key).second) << row->key << " is the key of two rows";
    EXPECT_EQ(door::TextFault(*row, text), "") << row->key;
    // Compared as one string, so the row must list its markers in the order of the text, repeats
    // included.
    EXPECT_EQ(MarkersIn(text), row->markers) << row->key << ": its markers as its text holds them";
    EXPECT_TRUE(text.empty() || text.back() != ' ') << row->key;
    EXPECT_NE(std::string(row->context), "") << row->key;
  }
}

TEST(StartingTextFile, ReadsBackAsEveryBuiltInTextAndTellsEachKeysContext) {
  const std::vector<const door::TextRow*> rows = AllTextRows();
  const std::string file = StartingTextFile(rows);
  door::TextFile read = door::ParseTextFile(file);
  EXPECT_TRUE(read.faults.empty());
  // Equal counts, with each row's key found below, also mean that the file holds no key beyond the
  // rows.
  ASSERT_EQ(read.entries.size(), rows.size());
  for (const door::TextRow* row : rows) {
    // An assertion that stops the test, as at() below would throw on a missing key.
    ASSERT_EQ(read.entries.count(row->key), 1u) << row->key;
    EXPECT_EQ(read.entries.at(row->key).text, row->text) << row->key;
    EXPECT_EQ(read.entries.at(row->key).fault, "") << row->key;
  }
  size_t given = 0;
  EXPECT_TRUE(CheckTextFile(file, rows, &given).empty());
  EXPECT_EQ(given, rows.size());
  // A row's context, wrapped, and its width stand above it; a text with
  // blanks at its start keeps them in quotes; an empty one is empty.
  EXPECT_NE(file.find("\n# The title screen, under the logo. @BBS@: the BBS name.\ntitle.presents = @BBS@ PRESENTS "
                      "THE LORVO TRIVIA GAME\n"),
            std::string::npos);
  EXPECT_NE(file.find("# At most 72 columns.\ninstructions.1 = \"          ===(  New Player Instructions For Lorvo "
                      "Trivia )===\"\n"),
            std::string::npos);
  EXPECT_NE(file.find("\ninstructions.2 =\n"), std::string::npos);
  // Lengths are in bytes without the newline, so a letter that UTF-8 writes in two bytes counts as
  // two.
  for (size_t start = 0, end; (end = file.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 100u) << file.substr(start, end - start);
}

TEST(CheckTextFile, NamesEveryLineTheDoorCannotUse) {
  const std::vector<const door::TextRow*> rows = AllTextRows();
  size_t given = 0;
  std::vector<Fault> faults = CheckTextFile(
      "title.presents = @BBS@ PRÄSENTIERT\n"
      "title.sysop = Dein Sysop: @NAME@\n"
      "no such = key\n"
      "status.local = Ortsgespräch\n"
      "just words\n"
      "title.presents = again\n",
      rows, &given);
  EXPECT_EQ(given, 1u);
  ASSERT_EQ(faults.size(), 5u);
  EXPECT_EQ(faults[0].line, 2u);
  EXPECT_EQ(faults[0].text,
            "title.sysop: @NAME@ is none of its markers (it takes @SYSOP@); the door shows the built-in text");
  EXPECT_EQ(faults[1].text, "no such: no text has this key (lorvo-sysop texts lists them)");
  // Width is counted in characters: the ä is two bytes in UTF-8, yet the text is 12 columns, not
  // 13.
  EXPECT_EQ(faults[2].text,
            "status.local: it is 12 columns wide, and its place has 6; the door shows the built-in text");
  EXPECT_EQ(faults[3].text, "no \"key = text\" here");
  EXPECT_EQ(faults[4].line, 6u);
  EXPECT_EQ(faults[4].text, "title.presents is given again: line 1 counts");
}

}  // namespace
}  // namespace tools
