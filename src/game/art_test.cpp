#include "game/art.h"

#include <gtest/gtest.h>

namespace {

size_t LeadingSpaces(const std::string& line) { return line.find_first_not_of(' '); }

TEST(TitleLogo, TwelveLinesOfBlockCharactersInTheirTwoShapes) {
  std::vector<std::string> logo = game::TitleLogo();
  ASSERT_EQ(logo.size(), 12u);
  for (size_t i = 0; i < logo.size(); ++i) {
    const std::string& line = logo[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    bool first_word = i < 6;
    EXPECT_EQ(line.size(), first_word ? 46u : 75u);
    EXPECT_GE(LeadingSpaces(line), first_word ? 3u : 25u);
    EXPECT_LE(LeadingSpaces(line), first_word ? 7u : 29u);
    for (char c : line) EXPECT_NE(std::string(" \xB1\xDB\xDC\xDF").find(c), std::string::npos) << int(c);
  }
  // Faces in medium shade on the five letter rows; the sixth row is the
  // lower edge alone, in upper half blocks.
  for (size_t i : {0u, 4u, 6u, 10u}) EXPECT_NE(logo[i].find('\xB1'), std::string::npos);
  for (size_t i : {5u, 11u}) EXPECT_EQ(logo[i].find_first_not_of(" \xDF"), std::string::npos);
  // The right edge: full blocks stand right of a face.
  EXPECT_NE(logo[1].find("\xB1\xDB"), std::string::npos);
}

/// The banner as it is drawn, in UTF-8 box characters, turned into code page 437.
std::string FromUtf8Boxes(const std::string& text) {
  const std::vector<std::pair<std::string, char>> map = {
      {"\u250C", '\xDA'}, {"\u2500", '\xC4'}, {"\u2510", '\xBF'},
      {"\u2502", '\xB3'}, {"\u2514", '\xC0'}, {"\u2518", '\xD9'}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool mapped = false;
    for (const auto& [utf8, cp437] : map) {
      if (text.compare(i, utf8.size(), utf8) == 0) {
        out += cp437;
        i += utf8.size();
        mapped = true;
        break;
      }
    }
    if (!mapped) out += text[i++];
  }
  return out;
}

TEST(WinBanner, FiveLinesSpellingWinInSingleLineBoxCharacters) {
  const std::vector<std::string> drawn = {
      " ┌─┐   ┌─┐ ┌───┐ ┌────┐┌─┐ ┌─┐",
      " │ │   │ │ └┐ ┌┘ │ ┌┐ ││ │ │ │",
      " │ │┌─┐│ │  │ │  │ ││ ││ │ │ │",
      " │ └┘ └┘ │ ┌┘ └┐ │ ││ └┘ │ ┌─┐",
      " └───────┘ └───┘ └─┘└────┘ └─┘",
  };
  std::vector<std::string> banner = game::WinBanner();
  ASSERT_EQ(banner.size(), 5u);
  for (size_t i = 0; i < banner.size(); ++i) {
    EXPECT_EQ(banner[i], FromUtf8Boxes(drawn[i])) << "line " << i + 1;
    EXPECT_EQ(banner[i].size(), 30u);
  }
}

}  // namespace
