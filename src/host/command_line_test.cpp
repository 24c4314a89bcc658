/*
 * Tests the command line from the arguments to the values a setting lookup returns, then the help
 * text and the manual page against the settings tables. The last two walk the tables row by row,
 * so a new setting is checked without a new case here. MarkedWords and ManualValue serve the
 * manual page test: one collects the names the page marks, the other builds the markup expected
 * after an option.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "daily/settings.h"
#include "league/league_door.h"
#include "harness.h"

namespace host {
namespace {

TEST(CommandLine, OptionsComeOutBeforeTheDescribedFormIsRead) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
    std::string drop_file;
    // Empty stands for an option that was not given, here as in drop_file.
    std::string com1;
  } cases[] = {
      {{"DOORCONF.CFG"}, "DOORCONF.CFG", "", ""},
      {{"DOORCONF.CFG", "PCB121"}, "DOORCONF.CFG PCB121", "", ""},
      // Before or after the configuration file, with a blank or an equals sign.
      {{"--drop-file", "/sbbs/node1/DOOR32.SYS", "DOORCONF.CFG"}, "DOORCONF.CFG", "/sbbs/node1/DOOR32.SYS", ""},
      {{"DOORCONF.CFG", "--drop-file=/x/door32.sys", "--com1", "stdio"}, "DOORCONF.CFG", "/x/door32.sys", "stdio"},
      // A path holding a type key is no type key.
      {{"--drop-file", "/bbs/WILDCAT/RBBS/DOOR.SYS", "DOORCONF.CFG"}, "DOORCONF.CFG", "/bbs/WILDCAT/RBBS/DOOR.SYS", ""},
      {{"--com1=fd:5,telnet", "DOORCONF.CFG", "DOORSYS"}, "DOORCONF.CFG DOORSYS", "", "fd:5,telnet"},
      // After "--" every word is the door's.
      {{"--", "--DOORCONF.CFG"}, "--DOORCONF.CFG", "", ""},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.Tail(), c.tail);
    EXPECT_EQ(line.drop_file, c.drop_file);
    // The count comes first because at() throws for a variable that no option has set.
    EXPECT_EQ(line.settings.count("LORVO_COM1") ? line.settings.at("LORVO_COM1") : "", c.com1);
  }
}

TEST(CommandLine, EverySettingHasItsOptionAndWinsOverTheEnvironment) {
  CommandLine line = ParseCommandLine(
      {"--com1", "stdio", "--com2=/dev/ttyS1", "--local", "none", "--charset=utf8", "--log", "/var/log/lorvo.log"});
  ASSERT_EQ(line.error, "");
  // This environment answers every name, and with other values than the options give, so a lookup
  // that skipped the command line would show as "cp437" or "from-env".
  Setting environment = [](const char* name) -> const char* {
    return std::string(name) == "LORVO_CHARSET" || std::string(name) == "LORVO_LOCAL" ? "cp437" : "from-env";
  };
  Setting setting = SettingsFrom(line, environment);
  EXPECT_STREQ(setting("LORVO_COM1"), "stdio");
  EXPECT_STREQ(setting("LORVO_COM2"), "/dev/ttyS1");
  EXPECT_STREQ(setting("LORVO_LOCAL"), "none");
  EXPECT_STREQ(setting("LORVO_CHARSET"), "utf8");
  EXPECT_STREQ(setting("LORVO_LOG"), "/var/log/lorvo.log");
  // With no option given the map is empty and the lookup falls through to the environment.
  EXPECT_STREQ(SettingsFrom(ParseCommandLine({"X.CFG"}), environment)("LORVO_COM1"), "from-env");
}

TEST(CommandLine, BadOptionsAreToldClearly) {
  EXPECT_EQ(ParseCommandLine({"--com3", "stdio", "X.CFG"}).error,
            "unknown option --com3 (lorvo --help shows the usage)");
  // A missing next word and, below, an empty text after the equals sign are told with the same
  // message.
  EXPECT_EQ(ParseCommandLine({"X.CFG", "--drop-file"}).error, "--drop-file wants a value (lorvo --help shows the usage)");
  EXPECT_EQ(ParseCommandLine({"--log=", "X.CFG"}).error, "--log wants a value (lorvo --help shows the usage)");
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"DOORCONF.CFG", "--version"}).version);
  EXPECT_EQ(VersionText(), "Lorvo Trivia 1.4b\n");
  std::string usage = UsageText(kHostSettings, "PCBOARD.SYS, DORINFOx.DEF",
                                {{"PCB121", "PCBOARD.SYS of PCBoard 12"}, {"RBBS", "DORINFOx.DEF"}});
  // The two sample keys are padded to 18 characters behind an indent of two, so these texts pin
  // the table's column as well as its words.
  for (const char* text : {"lorvo [options] DOORCONF.CFG [TYPE]", "--drop-file PATH", "--com1 SPEC", "--local SPEC",
                           "--charset SET", "--log FILE", "-h, --help", "\n  PCBOARD.SYS, DORINFOx.DEF\n",
                           "\n  PCB121            PCBOARD.SYS of PCBoard 12\n  RBBS              DORINFOx.DEF\n"})
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  // Each setting with its option, its variable, its values and what holds unset.
  for (const HostSetting* row : kHostSettings) {
    // The blank at the end keeps a label from matching a longer one that starts the same way.
    std::string listed = OptionRow(row->option).label + " ";
    size_t at = usage.find("\n  " + listed);
    ASSERT_NE(at, std::string::npos) << listed;
    // The row runs up to the next line that starts an option; the search begins at `at + 1` to
    // pass the row's own start. For the last row find gives npos, and substr then stops at the end
    // of the text. Reading word by word undoes the wrapping, so a phrase split over two lines is
    // still found.
    std::istringstream words(usage.substr(at, usage.find("\n  -", at + 1) - at));
    std::string flat, word;  // the row's text, its lines joined
    while (words >> word) flat += (flat.empty() ? "" : " ") + word;
    EXPECT_NE(flat.find(row->values), std::string::npos) << flat;
    EXPECT_NE(flat.find(std::string("unset: ") + row->fallback), std::string::npos) << flat;
    if (row->variable) {
      EXPECT_NE(flat.find(std::string("(") + row->variable + ")"), std::string::npos) << flat;
    }
  }
  // Every line fits an 80-column terminal.
  for (size_t at = 0, end; at < usage.size(); at = end + 1) {
    // The usage text must end in a newline: without one `end` would be npos, and `end + 1` would
    // wrap to 0 and start the loop over.
    end = usage.find('\n', at);
    EXPECT_LE(end - at, 80u) << usage.substr(at, end - at);
  }
}

/// The names marked `*...*` in a section of a manual page's scdoc source that begin with `prefix`.
std::set<std::string> MarkedWords(const std::string& page, const std::string& section, const std::string& prefix) {
  // A section that is not on the page leaves `begin` at npos, so the loop finds nothing and the
  // set stays empty, which the caller's comparison reports.
  size_t begin = page.find("\n# " + section + "\n");
  // For the last section `end` is npos, and the loop then ends when no further mark is found.
  size_t end = page.find("\n# ", begin + 1);
  std::set<std::string> words;
  for (size_t at = page.find("*" + prefix, begin); at < end; at = page.find("*" + prefix, at + 1)) {
    size_t close = page.find('*', at + 1);
    std::string word = page.substr(at + 1, close - at - 1);
    // Marked text with a blank or other sign in it is no plain name and is left out.
    if (word.find_first_not_of("-_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos)
      words.insert(word);
    // Going on from the closing asterisk keeps it from being taken for the opening one of the next
    // name.
    at = close;
  }
  return words;
}

/// How the manual page gives an option's value: _FILE_, or the choices *on*|*off*.
std::string ManualValue(const char* value) {
  // An option without a value has nothing after its name.
  if (!value) return "";
  std::string choices = value;
  if (choices.find('|') == std::string::npos) return " _" + choices + "_";
  // Each bar grows to three characters, so the search goes on three further, or it would find the
  // same bar forever. In "on|off" the bar at 2 moves to 3 and the search resumes at 5, the start
  // of "off"; the result is " *on*|*off*".
  for (size_t bar = choices.find('|'); bar != std::string::npos; bar = choices.find('|', bar + 3))
    choices.replace(bar, 1, "*|*");
  return " *" + choices + "*";
}

// The manual page lists the options and the environment variables of the
// tables (the host's, the daily challenge's and the league's), no more and no
// fewer, each option with its value's name.
TEST(CommandLine, TheManualPageListsTheSettingsOfTheTable) {
  std::string page = testing_support::ReadFile(testing_support::SourcePath("man/lorvo.1.scd"));
  // Help and version are in no settings table, so they are put in by hand.
  std::set<std::string> options = {"--help", "--version"}, variables;
  std::vector<const HostSetting*> rows(std::begin(kHostSettings), std::end(kHostSettings));
  rows.insert(rows.end(), std::begin(daily::kDailySettings), std::end(daily::kDailySettings));
  rows.push_back(&league::kLeagueSetting);
  for (const HostSetting* row : rows) {
    std::string option = LongForm(row->option);
    options.insert(option);
    // The value must follow the name directly, as in "*--log* _FILE_"; this looks through the
    // whole page, while the comparisons below keep to one section.
    EXPECT_NE(page.find("*" + option + "*" + ManualValue(row->option.value)), std::string::npos) << option;
    // A row without a variable is expected among the options only.
    if (row->variable) variables.insert(row->variable);
  }
  // Comparing whole sets fails both for a setting the page lacks and for a name the tables no
  // longer hold; a name marked twice counts once.
  EXPECT_EQ(MarkedWords(page, "OPTIONS", "--"), options);
  EXPECT_EQ(MarkedWords(page, "ENVIRONMENT", "LORVO_"), variables);
}

}  // namespace
}  // namespace host
