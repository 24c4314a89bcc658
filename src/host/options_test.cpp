#include "host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

constexpr Option kOutput{"output", 'o', "FILE", "where it goes"};
constexpr Option kCsv{"csv", 0, nullptr, "as CSV"};
constexpr const Option* kOptions[] = {&kOutput, &kCsv};

/// What was read, in one line: the words, then each option given with its value.
std::string Read(const std::vector<std::string>& args) {
  ParsedOptions parsed = ParseOptions(args, kOptions);
  std::string seen;
  for (const std::string& word : parsed.words) seen += "[" + word + "]";
  for (const auto& [option, value] : parsed.given) seen += std::string(" ") + option->name + "=" + value;
  return parsed.error.empty() ? seen : seen + " ! " + parsed.error;
}

TEST(Options, OneSetOfRules) {
  struct Case {
    std::vector<std::string> args;
    std::string read;
  } cases[] = {
      {{"a", "b"}, "[a][b]"},
      // A value after a blank or an equals sign, the long form or the short one, anywhere.
      {{"--output", "x", "a"}, "[a] output=x"},
      {{"a", "--output=x=y"}, "[a] output=x=y"},
      {{"-o", "x", "--csv"}, " output=x csv="},
      {{"-h"}, " help="},
      {{"--version", "--help"}, " version= help="},
      // The value is the next word, whatever it looks like.
      {{"-o", "--csv"}, " output=--csv"},
      // "-" alone and everything after "--" are words.
      {{"-", "--", "--csv", "-o"}, "[-][--csv][-o]"},
      // Faults; reading goes on after one, so that --help still counts.
      {{"--com3", "--help"}, " help= ! unknown option --com3"},
      {{"-x"}, " ! unknown option -x"},
      {{"-ox"}, " ! unknown option -ox"},
      {{"-o=x"}, " ! unknown option -o=x"},
      {{"--output"}, " ! --output wants a value"},
      {{"--output="}, " ! --output wants a value"},
      {{"--csv=yes"}, " ! --csv takes no value"},
      {{"--csv=yes", "--bad"}, " ! --csv takes no value"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.args), c.read) << c.read;
}

TEST(Options, TheLastValueGivenCounts) {
  ParsedOptions parsed = ParseOptions({"-o", "first", "--output", "second"}, kOptions);
  ASSERT_TRUE(parsed.Has(kOutput));
  EXPECT_EQ(*parsed.Value(kOutput), "second");
  EXPECT_FALSE(parsed.Has(kCsv));
  EXPECT_EQ(parsed.Value(kCsv), nullptr);
}

TEST(Options, FaultsSayWhereTheUsageIs) {
  EXPECT_EQ(UsageFault("unknown option --com3", "lorvo --help"),
            "unknown option --com3 (lorvo --help shows the usage)");
}

TEST(Options, HelpTablesFitEightyColumns) {
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "word" + std::to_string(i) + " ";
  std::string table = HelpTable({OptionRow(kOutput),
                                 OptionRow(kCsv),
                                 {"a label far too wide for its column", "x"},
                                 {"long", long_text},
                                 {"empty", ""}});
  EXPECT_EQ(table.substr(0, table.find('\n')), "  -o, --output FILE");
  EXPECT_NE(table.find("\n  --csv             as CSV\n"), std::string::npos) << table;
  EXPECT_NE(table.find("\n  a label far too wide for its column\n                    x\n"), std::string::npos)
      << table;
  EXPECT_NE(table.find("\n  empty\n"), std::string::npos) << table;
  std::string words;
  for (size_t at = 0, end; at < table.size(); at = end + 1) {
    end = table.find('\n', at);
    std::string line = table.substr(at, end - at);
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_NE(line.back(), ' ') << line;
    if (line.find("word") != std::string::npos) words += line.substr(line.find("word")) + " ";
  }
  EXPECT_EQ(words, long_text);  // wrapped, nothing lost
}

}  // namespace
}  // namespace host
