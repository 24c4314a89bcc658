// The caller's texts of the door and the game, as rows: each built-in text
// stands by its own row's rules, so a starting file the sysop writes back
// unchanged changes nothing.

#include "game/game_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "door/door_texts.h"

namespace {

std::vector<const door::TextRow*> AllRows() {
  std::vector<const door::TextRow*> rows(std::begin(door::kDoorTexts), std::end(door::kDoorTexts));
  rows.insert(rows.end(), std::begin(game::kGameTexts), std::end(game::kGameTexts));
  return rows;
}

/// The markers a text holds, blank-separated, in order.
std::string MarkersIn(const std::string& text) {
  std::string found;
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    size_t end = text.find('@', at + 1);
    if (end == std::string::npos) break;
    found += (found.empty() ? "" : " ") + text.substr(at, end - at + 1);
    at = end;
  }
  return found;
}

TEST(CallerTextRows, EachBuiltInTextStandsByItsRow) {
  std::set<std::string> keys;
  for (const door::TextRow* row : AllRows()) {
    const std::string text = row->text;
    EXPECT_TRUE(keys.insert(row->key).second) << row->key << " is the key of two rows";
    EXPECT_EQ(door::TextFault(*row, text), "") << row->key;
    EXPECT_EQ(MarkersIn(text), row->markers) << row->key << ": its markers as its text holds them";
    EXPECT_TRUE(text.empty() || text.back() != ' ') << row->key;
    EXPECT_NE(std::string(row->context), "") << row->key;
    if (row->most_columns) {
      EXPECT_EQ(std::string(row->markers), "") << row->key << ": a width holds no marker";
    }
  }
}

}  // namespace
