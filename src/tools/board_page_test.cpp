/*
 * Renders one page of awkward input in each form of PageForm used here and checks what comes out.
 * Hostile builds the page: markup in the title and in a name, terminal control codes, a CP437
 * letter, quotes, and a table without rows. The tests pass it to RenderPage as HTML, JSON, text
 * and ANSI, and look for the escaped, converted or replaced form of the same strings. A change to
 * a string in Hostile therefore has to be followed in the tests.
 */
#include "tools/board_page.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tools {
namespace {

Page Hostile() {
  Page page;
  page.title = "QUIZNET <league> & \"friends\"";
  page.subtitle = "As of 2027-01-14.";
  page.facts = {{"league", "QUIZNET"}};
  // The flag marks a numeric column: the JSON test expects place and score as numbers, though the
  // rows hold strings.
  PageTable table{"Today", {{"#", "place", true}, {"Player", "player", false}, {"Score", "score", true}}};
  table.key = "today";
  table.rows = {{"1", "<script>alert(1)</script>", "120"},
                {"2", "EVE\x1b[2J\x1b]0;owned\x07", "90"},
                {"3", "Ren\x82 \"quoted\" 'q' & co", "80"}};
  // The second table shares the columns but has no rows, so its empty text has to show.
  page.tables = {table, PageTable{"Month", table.columns, {}, "Nobody yet.", "month"}};
  return page;
}

TEST(BoardPage, HtmlEscapesEveryNameAndNeedsNoScript) {
  std::string html = RenderPage(Hostile(), PageForm::kHtml);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("Ren\xc3\xa9 &quot;quoted&quot; &#39;q&#39; &amp; co"), std::string::npos);  // CP437 0x82 is é
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
  EXPECT_NE(html.find("Nobody yet."), std::string::npos);
  // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below 0x20
  // without the cast.
  for (char c : html) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << "a control code in the page";
}

TEST(BoardPage, JsonIsValidUtf8WithNumbersAsNumbers) {
  // parse throws on malformed JSON or bad UTF-8, which fails the test by itself.
  nlohmann::json doc = nlohmann::json::parse(RenderPage(Hostile(), PageForm::kJson));
  EXPECT_EQ(doc["league"], "QUIZNET");
  const auto& rows = doc["today"]["rows"];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["place"], 1);
  EXPECT_EQ(rows[0]["score"], 120);
  EXPECT_EQ(rows[0]["player"], "<script>alert(1)</script>");  // JSON carries it as text; the reader escapes for HTML
  EXPECT_EQ(rows[1]["player"], "EVE?[2J?]0;owned?");          // no control code survives
  EXPECT_EQ(rows[2]["player"], "Ren\xc3\xa9 \"quoted\" 'q' & co");
  EXPECT_TRUE(doc["month"]["rows"].empty());
}

TEST(BoardPage, TextAndAnsiCarryNoControlCodeButTheirOwnColours) {
  for (PageForm form : {PageForm::kText, PageForm::kAnsi}) {
    std::string text = RenderPage(Hostile(), form, false);
    // ANSI output has escape codes of its own, so only the name's sequence is looked for, not a
    // bare ESC.
    EXPECT_EQ(text.find("\x1b[2J\x1b]"), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_NE(text.find("EVE?[2J?]0;owned?"), std::string::npos);
  }
  std::string ansi = RenderPage(Hostile(), PageForm::kAnsi);
  EXPECT_NE(ansi.find("\r\n"), std::string::npos);
  EXPECT_NE(ansi.find("Ren\x82"), std::string::npos) << "the bulletin file keeps the board's own code page";
  std::string text = RenderPage(Hostile(), PageForm::kText, false);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_NE(text.find("Rene"), std::string::npos) << "ASCII look-alikes for a terminal without UTF-8";
}

}  // namespace
}  // namespace tools
