// The item primitive of the text drop files.

#include <gtest/gtest.h>

#include "door/drop_text.h"

namespace {

// One input text with the items expected from it; `number` holds for every item of the case.
struct ItemCase {
  const char* name;
  std::string text;
  bool number;
  std::vector<std::string> items;  // every item the text gives, in order
};

class ReadItemTest : public testing::TestWithParam<ItemCase> {};

// Reads until ReadItem returns false, then checks the state that the failing call leaves behind.
TEST_P(ReadItemTest, GivesTheItemsInOrder) {
  const ItemCase& c = GetParam();
  pc::TextReader in(c.text);
  std::vector<std::string> items;
  std::string item;
  while (door::ReadItem(in, c.number, item)) items.push_back(item);
  EXPECT_EQ(items, c.items);
  // Ctrl-Z counts as the end too: in the CtrlZEndsTheFile case the B behind it is never given.
  EXPECT_TRUE(in.AtEnd());
  // The failing call has to clear the item, or it would still hold the last value read.
  EXPECT_EQ(item, "");
}

// The lambda makes each case's name part of its test name, so the names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadItemTest,
    testing::Values(
        ItemCase{"TextToLineEnd", "JANE DOE\r\nGR\r\n", false, {"JANE DOE", "GR"}},
        ItemCase{"CommaSplitsALine", "DOE, JANE\r\n", false, {"DOE", "JANE"}},
        ItemCase{"BlanksAndLineEndsBeforeSkipped", "  \r\n\r\n  COM1:  \r\n", false, {"COM1:"}},
        ItemCase{"BareLineFeeds", "a\nb\n", false, {"a", "b"}},
        ItemCase{"QuotedRunsToTheQuote", "\"DOE, JANE\" ,next\r\n", false, {"DOE, JANE", "next"}},
        ItemCase{"UnclosedQuoteEndsAtTheLine", "\"DOE\r\nX\r\n", false, {"DOE", "X"}},
        ItemCase{"NumberEndsAtABlank", "12 34,56\r\n", true, {"12", "34", "56"}},
        ItemCase{"NumberBlanksThenLineEnd", "45   \r\n60", true, {"45", "60"}},
        ItemCase{"EmptyBetweenCommas", "1,,2", false, {"1", "", "2"}},
        ItemCase{"CtrlZEndsTheFile", "A\r\n\x1A" "B\r\n", false, {"A"}},
        ItemCase{"NothingLeft", "  \r\n  ", false, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A short text is filled with blanks on the right; a long one loses its end, even in the middle of
// a word.
TEST(Fit, CutsOrPadsToTheWidth) {
  EXPECT_EQ(door::Fit("secret", 12), "secret      ");
  EXPECT_EQ(door::Fit("SAN JOSE, CALIFORNIA, USA 95112", 24), "SAN JOSE, CALIFORNIA, US");
  EXPECT_EQ(door::Fit("", 2), "  ");
}

}  // namespace
