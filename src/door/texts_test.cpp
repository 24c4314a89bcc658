/*
 * Checks the texts from the bottom up: filling markers, parsing the file's bytes, judging one text
 * against its row, and then the whole path through CallerTexts. The tests share the rows below,
 * which differ in their markers, their width and whether they may be empty. The CallerTexts tests
 * differ in whether Load is called and whether it comes before or after AddRows.
 */
#include "door/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace door {
namespace {

constexpr TextRow kGreeting{"greeting", "Hello @NAME@ from @BBS@!", "a greeting", "@NAME@ @BBS@"};
constexpr TextRow kField{"field", "Local", "a field of six columns", "", 6};
constexpr TextRow kBoxLine{"box", "  inside", "a line of a box", "", 10, true};
constexpr TextRow kPlain{"plain", "Done!", "no markers"};
// The built-in text fits exactly: 3 columns, 4 for ` of `, and 3 again.
constexpr TextRow kCounted{
    "counted", "@N@ of @ALL@", "a field of ten columns, numbers of three digits", "@N@ @ALL@", 10, false, 3};
// kCounted is left out, as only the TextFault cases use it; in here it would add a missing text to
// the notes.
constexpr const TextRow* kRows[] = {&kGreeting, &kField, &kBoxLine, &kPlain};

TEST(FillMarkers, FillsEachMarkerOnceAndNothingElse) {
  struct Case {
    const char* text;
    std::string want;
  };
  // The value of @NAME@ holds @BBS@, which a second pass would replace.
  const Case cases[] = {
      {"Hello @NAME@ from @BBS@!", "Hello @BBS@ at 1 from MY BBS!"},  // a value is never filled again
      {"@NAME@@NAME@", "@BBS@ at 1@BBS@ at 1"},
      {"mail sysop@example or @OTHER@ or @name@ or @", "mail sysop@example or @OTHER@ or @name@ or @"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillMarkers(c.text, {{"@NAME@", "@BBS@ at 1"}, {"@BBS@", "MY BBS"}}), c.want) << c.text;
}

TEST(TextFile, ReadsKeysAndTextsAndTellsTheLinesThatGiveNone) {
  // The literal breaks before the `e`, which would otherwise be read as one more digit of the hex
  // escape.
  const std::string bytes =
      "\xEF\xBB\xBF# a comment\r\n"
      "\r\n"
      "greeting = Gr\xC3\xBC\xC3\x9F"
      "e @NAME@!  \r\n"
      "  box=\"  innen  \"\n"
      "no equals sign here\n"
      " = no key\n"
      "greeting = again\n"
      "plain = caf\xE9\n"
      "field =\tLokal\n"
      "empty =\n";
  TextFile file = ParseTextFile(bytes);
  ASSERT_EQ(file.entries.count("greeting"), 1u);
  EXPECT_EQ(file.entries.at("greeting").text,
            "Gr\x81\xE1"
            "e @NAME@!");
  // The comment and the blank line before it count.
  EXPECT_EQ(file.entries.at("greeting").line, 3u);
  EXPECT_EQ(file.entries.at("box").text, "  innen  ");
  EXPECT_EQ(file.entries.at("plain").text, "");
  // `plain = ` takes eight columns, so the value starts at 9 and its fourth character is at 12.
  EXPECT_EQ(file.entries.at("plain").fault, "column 12: byte 0xE9 is not UTF-8 (save the file as UTF-8)");
  EXPECT_EQ(file.entries.at("field").text, "Lokal");  // blanks around a text do not count
  EXPECT_EQ(file.entries.at("empty").text, "");
  // Parsing accepts an empty text, since only the row tells whether it may be empty.
  EXPECT_EQ(file.entries.at("empty").fault, "");
  ASSERT_EQ(file.faults.size(), 3u);
  EXPECT_EQ(file.faults[0].line, 5u);
  EXPECT_EQ(file.faults[0].text, "no \"key = text\" here");
  EXPECT_EQ(file.faults[1].line, 6u);
  EXPECT_EQ(file.faults[2].line, 7u);
  EXPECT_EQ(file.faults[2].text, "greeting is given again: line 3 counts");
}

TEST(TextFault, SaysWhyATextCannotStandForItsRow) {
  struct Case {
    const TextRow* row;
    const char* text;
    std::string fault;
  };
  // A text as wide as the limit still fits: `Lokal!` has six columns, `Ortlich` seven.
  const Case cases[] = {
      {&kGreeting, "Hi @NAME@", ""},  // a marker may be left out
      {&kGreeting, "Hi @SYSOP@", "@SYSOP@ is none of its markers (it takes @NAME@ @BBS@)"},
      {&kPlain, "Fertig @NAME@", "@NAME@ is none of its markers (it takes none)"},
      {&kPlain, "", "it is empty"},
      {&kBoxLine, "", ""},
      {&kField, "Lokal!", ""},
      {&kField, "Ortlich", "it is 7 columns wide, and its place has 6"},
      {&kPlain, "100% @ home", ""},
      {&kCounted, "@N@ of @ALL@", ""},  // three, four and three columns
      {&kCounted, "@N@ von @ALL@", "it is 11 columns wide, and its place has 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFault(*c.row, c.text), c.fault) << c.row->key << ": " << c.text;
}

TEST(CallerTexts, WithoutAFileEveryTextIsTheBuiltInOne) {
  CallerTexts texts;
  texts.AddRows(kRows);
  for (const TextRow* row : kRows) EXPECT_EQ(texts.Get(*row), row->text);
  EXPECT_EQ(texts.Fill(kGreeting, {{"@NAME@", "JANE"}, {"@BBS@", "MY BBS"}}), "Hello JANE from MY BBS!");
  // Without Load nothing is looked up, so no row is noted as missing.
  EXPECT_TRUE(texts.notes().empty());
}

TEST(CallerTexts, TakesTheTextsThatCanStandAndTellsTheSysopOfTheRest) {
  CallerTexts texts;
  texts.AddRows(kRows);
  texts.Load(
      "greeting = Hallo @NAME@ von @BBS@!\n"
      "field = Ortlich\n"
      "box =\n"
      "nonsense\n"
      "someone.elses = a text of a game this program does not play\n");
  EXPECT_EQ(texts.Fill(kGreeting, {{"@NAME@", "JANE"}, {"@BBS@", "MY BBS"}}), "Hallo JANE von MY BBS!");
  EXPECT_EQ(texts.Get(kField), "Local");
  EXPECT_EQ(texts.Get(kBoxLine), "");
  EXPECT_EQ(texts.Get(kPlain), "Done!");
  const std::vector<std::string> want = {
      "LORVO.LNG:4: no \"key = text\" here",
      "LORVO.LNG:2: field: it is 7 columns wide, and its place has 6; the built-in text is shown",
      "LORVO.LNG: no text for plain; the built-in one is shown",
  };
  EXPECT_EQ(texts.notes(), want);
}

TEST(CallerTexts, RowsAddedOnceTheFileIsReadAreCheckedToo) {
  static constexpr TextRow kLater[] = {{"later.1", "One", "a"},
                                       {"later.2", "Two", "b"},
                                       {"later.3", "Three", "c"},
                                       {"later.4", "Four", "d"},
                                       {"later.5", "Five", "e"}};
  // Static, so the rows have the fixed addresses a constexpr array of pointers needs.
  static constexpr const TextRow* kLaterRows[] = {&kLater[0], &kLater[1], &kLater[2], &kLater[3], &kLater[4]};
  CallerTexts texts;
  texts.Load("later.2 = Zwei\nlater.3 = @NAME@\n");
  texts.AddRows(kLaterRows);
  EXPECT_EQ(texts.Get(kLater[1]), "Zwei");
  EXPECT_EQ(texts.Get(kLater[2]), "Three");
  // later.3 is in the file, so it is faulted and not missing; the three left are named in full,
  // with no count after them.
  const std::vector<std::string> want = {
      "LORVO.LNG:2: later.3: @NAME@ is none of its markers (it takes none); the built-in text is shown",
      "LORVO.LNG: no text for later.1, later.4 and later.5; the built-in ones are shown",
  };
  EXPECT_EQ(texts.notes(), want);
}

}  // namespace
}  // namespace door
