/*
 * Runs the importer on whole files and judges it by its status, its two output streams and the
 * pack it leaves on disk, and checks the text decoders by themselves on short strings. The import
 * tests go through one helper, which captures both streams, and write into a temporary directory
 * of their own. The pack made from the default response is first checked in detail and then serves
 * as the yardstick: the other encodings and shapes must give the same bytes. The remaining tests
 * cover input that is refused, where an existing output must survive untouched, and the wording of
 * the messages.
 */
#include "tools/trivia_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "board.h"
#include "harness.h"
#include "tools/json_input.h"
#include "tools/question_source.h"
#include "pc/utf8_text.h"

namespace tools {
namespace {

std::string Fixture(const std::string& name) { return testing_support::SourcePath("tests/fixtures/opentdb/" + name); }

struct Imported {
  int status = 0;
  std::string out, err;
};

// The seed defaults to 0, so two calls that leave it out order the choices alike and their packs
// can be compared byte for byte. The input path is passed twice in the NamedFile, with "." before
// it.
Imported Import(const std::string& input, const std::string& output, TextEncoding encoding = TextEncoding::kDetect,
                uint64_t seed = 0) {
  std::ostringstream out, err;
  Imported i;
  i.status = ImportOpenTrivia({{".", input, input}, output, seed, encoding}, out, err);
  i.out = out.str();
  i.err = err.str();
  return i;
}

TEST(TextDecoding, DecodesEachEncoding) {
  // Decimal and hexadecimal references both decode: 252 is U+00FC, bytes C3 BC. What names no
  // character stays as written: an unknown name, a bare ampersand, the surrogate D800 and a
  // reference cut off by the end of the text.
  EXPECT_EQ(DecodeHtmlEntities("Caf&eacute; &amp; &quot;Z&#252;rich&#x2019;s&quot; &hellip; &bogus; & &#xD800; &#"),
            "Caf\xC3\xA9 & \"Z\xC3\xBCrich\xE2\x80\x99s\" \xE2\x80\xA6 &bogus; & &#xD800; &#");
  // A literal plus stays a plus and does not become a space as it would in form encoding, so
  // "%2B+" gives "++".
  EXPECT_EQ(DecodeUrl3986("Caf%C3%A9%20%26%2B+"), std::optional<std::string>("Caf\xC3\xA9 &++"));
  // One bad escape fails the whole text, whether the digits are missing, as here, or not
  // hexadecimal, as in "%G1".
  EXPECT_EQ(DecodeUrl3986("100%"), std::nullopt);
  EXPECT_EQ(DecodeUrl3986("%G1"), std::nullopt);
  for (const auto& [text, plain] : std::vector<std::pair<const char*, const char*>>{
           {"", ""}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"}, {"bXVsdGlwbGU=", "multiple"}})
    EXPECT_EQ(DecodeBase64(text), std::optional<std::string>(plain)) << text;
  // In turn: padding missing; a lone character, whose 6 bits cannot fill a byte; data after
  // padding within a group; a further group after a padded one; a character outside the alphabet.
  for (const char* bad : {"QQ", "Q===", "QQ=A", "QQ==QUJD", "Q!=="}) EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
  // The characters that show nothing go; others stay.
  EXPECT_EQ(WithoutInvisibles(DecodeHtmlEntities("Anti&shy;dis&#x200B;establish&lrm;ment &eacute;&zwj;")),
            "Antidisestablishment \xC3\xA9");
}

TEST(TextDecoding, TellsTheEncodingWhereTheRecordShowsIt) {
  // The type is the base64 of "boolean", which settles the matter whatever the question holds.
  EXPECT_EQ(DetectEncoding("Ym9vbGVhbg==", "anything"), TextEncoding::kBase64);
  // The type reads the same here as in percent-encoding, so the question decides: a raw space
  // cannot stand in percent-encoded text.
  EXPECT_EQ(DetectEncoding("multiple", "Which one?"), TextEncoding::kHtml);
  EXPECT_EQ(DetectEncoding("boolean", "Which%20one%3F"), TextEncoding::kUrl3986);
  EXPECT_EQ(DetectEncoding("multiple", "Which?"), TextEncoding::kDetect);  // either would read it alike
  // The same question as above, but an unknown type leaves the encoding undecided in spite of the
  // space.
  EXPECT_EQ(DetectEncoding("other", "Which one?"), TextEncoding::kDetect);
}

// The same questions in every encoding and shape make the same pack, which builds.
TEST(TriviaImport, EveryEncodingAndShapeMakesTheSamePack) {
  testing_support::TempDir dir;
  const std::string first = dir.path() + "/default.txt";
  Imported base = Import(Fixture("response-default.json"), first);
  ASSERT_EQ(base.status, 0) << base.err;
  EXPECT_EQ(base.out, "Wrote " + first + ": 4 questions.\n");
  // The sums must agree: 4 taken and 3 left out make 7, and the reasons 1 + 1 + 1 + 0 make the 3.
  EXPECT_NE(base.err.find("Took 4 questions of 7; left out 3: 1 too long for a line, 1 with characters code page 437 "
                          "lacks, 1 already in the pack, 0 otherwise unfit."),
            std::string::npos)
      << base.err;
  EXPECT_NE(base.err.find(": result 4: left out: the same question as result 1"), std::string::npos) << base.err;
  EXPECT_NE(base.err.find(": result 6: left out: column 24: \"\xE2\x82\xAC\" (U+20AC) has no form"), std::string::npos)
      << base.err;
  const std::string pack = testing_support::ReadFile(first);
  EXPECT_NE(pack.find("@licence CC BY-SA 4.0\n"), std::string::npos);
  EXPECT_NE(pack.find("@source The Open Trivia Database, https://opentdb.com/\n"), std::string::npos);
  EXPECT_NE(pack.find("@category Science & Nature\n@difficulty easy\n"), std::string::npos);
  EXPECT_NE(pack.find("The novel \"Les Mis\xC3\xA9rables\" was written by Victor Hugo.\n* True\nFalse\n"),
            std::string::npos);
  EXPECT_NE(pack.find("Sound travels faster than light.\nTrue\n* False\n"), std::string::npos);
  SourceParse parse = ParseQuestionSource(pack);
  // The streamed text is evaluated only when the expectation fails, so faults[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(parse.faults.empty()) << parse.faults[0].text;
  ASSERT_EQ(parse.questions.size(), 4u);
  EXPECT_EQ(parse.questions[2].category, "Geography");
  EXPECT_EQ(parse.questions[2].difficulty, Difficulty::kHard);
  // The pack file holds UTF-8, but the parsed question holds code page 437, where the single byte
  // 0x81 is the u with diaeresis.
  EXPECT_EQ(parse.questions[2].question, "Which river flows through Z\x81rich's lake, the Z\x81richsee?");

  for (const char* other : {"response-url3986.json", "response-base64.json", "dump-array.json", "dump-lines.json"}) {
    SCOPED_TRACE(other);
    const std::string path = dir.path() + "/" + other + ".txt";
    Imported i = Import(Fixture(other), path);
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(testing_support::ReadFile(path), pack);
  }
  // The encoding named rather than told; and another seed, another order of the four choices.
  Imported named = Import(Fixture("response-base64.json"), dir.path() + "/named.txt", TextEncoding::kBase64);
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(testing_support::ReadFile(dir.path() + "/named.txt"), pack);
  ASSERT_EQ(Import(Fixture("response-default.json"), dir.path() + "/seeded.txt", TextEncoding::kDetect, 7).status, 0);
  const std::string seeded = testing_support::ReadFile(dir.path() + "/seeded.txt");
  EXPECT_NE(seeded, pack);
  EXPECT_EQ(ParseQuestionSource(seeded).questions.size(), 4u);
}

TEST(TriviaImport, HostileInputIsRefusedAndNothingIsWritten) {
  testing_support::TempDir dir;
  const std::string big = dir.path() + "/big.json";
  testing_support::WriteFile(big, "");
  // One byte past the limit: 536870912 + 1. The file must exist before truncate can stretch it,
  // hence the empty write above.
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kImportLimit + 1)), 0);  // sparse: no disk taken
  const std::string long_text = dir.path() + "/long.json";
  testing_support::WriteFile(long_text, "{\"response_code\":0,\"results\":[{\"question\":\"" +
                                            std::string(kLongestJsonText + 1, 'q') + "\"}]}");
  const std::vector<std::pair<std::string, const char*>> cases = {
      {big, "it is over 512 MB"},
      {long_text, "is over 64 KB long"},
      {Fixture("deep.json"), "nests arrays and objects deeper than 16"},
      {Fixture("broken-utf8.json"), "ill-formed UTF-8"},
      {Fixture("nul.json"), "a NUL byte stands at byte"},
      {Fixture("escaped-nul.json"), "result 1: \"question\" holds a NUL character"},
      {Fixture("base64-not-utf8.json"), "result 1: \"question\" is not UTF-8 once decoded"},
      {Fixture("wrong-shape.json"), "\"results\" is"},
      {Fixture("not-json.json"), "not JSON"},
      {Fixture("response-code.json"), "the response code is 1"},
      {dir.path() + "/none.json", "no such file"},
  };
  const std::string output = dir.path() + "/pack.txt";
  // All the cases share this output, so its text must outlast every refusal in the loop.
  testing_support::WriteFile(output, "the sysop's own\n");
  for (const auto& [input, why] : cases) {
    SCOPED_TRACE(input);
    Imported i = Import(input, output);
    EXPECT_EQ(i.status, 1);
    EXPECT_NE(i.err.find(why), std::string::npos) << i.err;
    EXPECT_EQ(testing_support::ReadFile(output), "the sysop's own\n");
  }
  // A record whose category a pack could not hold is left out, not the file.
  testing_support::WriteFile(dir.path() + "/tab.json", "[{\"type\":\"boolean\",\"difficulty\":\"easy\",\"category\":"
                                                   "\"A\\tB\",\"question\":\"Q?\",\"correct_answer\":\"True\","
                                                   "\"incorrect_answers\":[\"False\"]}]");
  // The tab is the second character of "A\tB", hence column 2. Leaving out the only record leaves
  // nothing to write, so the status is 1 although the file itself was readable.
  Imported tab = Import(dir.path() + "/tab.json", output);
  EXPECT_NE(tab.err.find("result 1: left out: its category: column 2: control character 0x09"), std::string::npos)
      << tab.err;
  EXPECT_NE(tab.err.find("its one question could not be taken: nothing written"), std::string::npos) << tab.err;
  EXPECT_EQ(tab.status, 1);
  EXPECT_EQ(testing_support::ReadFile(output), "the sysop's own\n");
  // Removed so that the listing below is exact; a temporary file left by any of the imports would
  // show up in it.
  std::remove((dir.path() + "/tab.json").c_str());
  // Nothing but the output is left beside it.
  EXPECT_EQ(testing_support::Shell("ls " + dir.path()), "big.json\nlong.json\npack.txt\n");
}

// What the file says reaches the sysop's terminal as text only: a control
// character (a JSON escape or an entity) shows as "?".
TEST(TriviaImport, MessagesQuoteTheFileWithoutWhatATerminalActsOn) {
  testing_support::TempDir dir;
  // The arguments go into the JSON unescaped, so a caller writes control characters as JSON
  // escapes or entities.
  auto record = [](const std::string& type, const std::string& difficulty, const std::string& wrong) {
    return "{\"type\":\"" + type + "\",\"difficulty\":\"" + difficulty +
           "\",\"category\":\"C\",\"question\":\"Q?\",\"correct_answer\":\"A\",\"incorrect_answers\":[\"" + wrong +
           "\",\"C\",\"D\"]}";
  };
  const std::string input = dir.path() + "/hostile.json";
  testing_support::WriteFile(input, "[" + record("mul\\u001b]0;owned\\u0007tiple", "easy", "B") + "," +
                                        record("multiple", "ea&#x9b;sy", "B") + "," +
                                        record("multiple", "easy", "=&#27;[2J") + "," +
                                        "{\"type\":\"multiple\",\"\\u001b[31m\":{}}]");
  Imported i = Import(input, dir.path() + "/pack.txt");
  EXPECT_EQ(i.status, 1);
  for (const char* told : {"result 1: left out: its type \"mul?]0;owned?tiple\"",
                           "result 2: left out: its difficulty \"ea?sy\"", "result 3: left out: the choice \"=?[2J\"",
                           "result 4: \"?[31m\" holds an object"})
    EXPECT_NE(i.err.find(told), std::string::npos) << i.err;
  // Each line is checked without its newline, which is itself a control character.
  for (size_t at = 0, end; (end = i.err.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_EQ(pc::Utf8TextFault(i.err.substr(at, end - at)), "") << i.err.substr(at, end - at);
}

TEST(TriviaImport, TheResponseCodeIsToldAsTheFileWritesIt) {
  testing_support::TempDir dir;
  const std::string input = dir.path() + "/code.json";
  // The spellings are ones a conversion could alter: 0.5 cut to an integer would be 0, 1e300 fits
  // no integer type, and the last is the largest unsigned 64-bit value.
  for (const char* code : {"1", "0.5", "-7", "1e300", "18446744073709551615"}) {
    SCOPED_TRACE(code);
    testing_support::WriteFile(input, std::string("{\"response_code\":") + code + ",\"results\":[]}");
    Imported i = Import(input, dir.path() + "/pack.txt");
    EXPECT_EQ(i.status, 1);
    // The " (" after the code marks its end; without it, a search for "1" would also match a
    // message telling 1e300.
    EXPECT_NE(i.err.find(std::string("the response code is ") + code + " ("), std::string::npos) << i.err;
  }
}

}  // namespace
}  // namespace tools
