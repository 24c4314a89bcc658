/*
 * Runs RunCommandLine on a small made-up program and compares its status, output and error text
 * word for word. The table has a plain command, show, and a command with sub-commands, league; the
 * commands that can run share Echo, which prints what its Invocation holds. RunIt collects the two
 * streams, and the tests go through good lines, faults and help. As the expected help is spelled
 * out, a change to a row of the table or to the layout of the help shows up here.
 */
#include "tools/command_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tools {
namespace {

using host::Option;

// The table and Echo must name these same objects, since options are looked up by address. A 0
// stands for no short letter, and a null value name for a plain switch.
constexpr Option kDir{"dir", 'd', "DIR", "the directory"};
constexpr Option kCsv{"csv", 0, nullptr, "as CSV"};
constexpr Option kWeek{"week", 0, "N", "the week"};

/// Each command tells what it was given: its name, the directory, its words and its options.
int Echo(const Invocation& call) {
  for (const Command* command : call.path) call.out << command->name << " ";
  // Value gives null when --dir was not given; the "." is Echo's own default.
  const std::string* dir = call.options.Value(kDir);
  call.out << "dir=" << (dir ? *dir : ".");
  for (const std::string& word : call.words) call.out << " [" << word << "]";
  if (call.options.Has(kCsv)) call.out << " csv";
  if (const std::string* week = call.options.Value(kWeek)) call.out << " week=" << *week;
  return 0;
}

constexpr const Option* kCommon[] = {&kDir};
constexpr const Option* kShowOptions[] = {&kCsv};
// --csv belongs to two commands on purpose, so that a fault has to name both owners, while --week
// has just one.
constexpr const Option* kStandingsOptions[] = {&kCsv, &kWeek};

// The last number is the most words taken: standings takes none and join one.
constexpr Command kLeagueCommands[] = {
    {"standings", "", "the league's table", kStandingsOptions, Echo, 0},
    {"join", "BOARD", "joins a league", {}, Echo, 1},
};
// league has no function of its own; its sub-commands are what runs.
constexpr Command kCommands[] = {
    {"show", "[FILE]", "shows a file", kShowOptions, Echo, 1},
    {"league", "", "the league", {}, nullptr, 0, kLeagueCommands},
};
constexpr CommandTable kTable{"tool", "tool 1.0\n", kCommon, kCommands, "More in tool(1)."};

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunIt(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  // Run before the streams are read: the braces below copy what was written by then.
  int status = RunCommandLine(kTable, args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandTable, TheWordsNameTheCommandAndItsSubCommand) {
  // Echo's line proves the order of the path, the value of --dir and which words were left for the
  // command. In the --week 3 case the 3 must go to the option and not be looked up as a command;
  // behind "--" a word may begin with a dash.
  struct Case {
    std::vector<std::string> args;
    std::string run;
  } cases[] = {
      {{"show"}, "show dir=."},
      {{"show", "F.DAT", "--csv"}, "show dir=. [F.DAT] csv"},
      // The program's options and the command's stand before or after its name.
      {{"-d", "/srv", "--csv", "show"}, "show dir=/srv csv"},
      {{"league", "standings", "--week=3", "--dir", "x"}, "league standings dir=x week=3"},
      {{"--week", "3", "league", "standings"}, "league standings dir=. week=3"},
      {{"league", "join", "--", "-BBS"}, "league join dir=. [-BBS]"},
  };
  for (const Case& c : cases) {
    Outcome run = RunIt(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.run);
  }
}

TEST(CommandTable, FaultsAreToldOneWayWithStatusTwo) {
  // The part in brackets depends on how far the words could be followed: "league drop" gets as far
  // as league and points to its page, while "frob" names nothing and points to the program's help.
  // A --dir without its value is told before the missing command.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "which command? (tool --help shows the usage)"},
      {{"frob"}, "unknown command frob (tool --help shows the usage)"},
      {{"show", "--bad"}, "unknown option --bad (tool help show shows the usage)"},
      {{"--dir"}, "--dir wants a value (tool --help shows the usage)"},
      {{"show", "a", "b"}, "too many words after show (tool help show shows the usage)"},
      {{"show", "--week", "2"}, "--week belongs to league standings (tool help show shows the usage)"},
      {{"league", "join", "--csv"},
       "--csv belongs to show and league standings (tool help league join shows the usage)"},
      {{"league"}, "league wants a command: standings, join (tool help league shows the usage)"},
      {{"league", "drop"}, "unknown command league drop (tool help league shows the usage)"},
      {{"help", "frob"}, "unknown command frob (tool --help shows the usage)"},
  };
  for (const Case& c : cases) {
    Outcome run = RunIt(c.args);
    EXPECT_EQ(run.status, 2) << c.err;
    // Faults go to the error stream alone, so output sent on to a file stays empty.
    EXPECT_EQ(run.out, "");
    // The cases leave out the program's name and the newline, which are the same for all of them.
    EXPECT_EQ(run.err, "tool: " + c.err + "\n");
  }
}

TEST(CommandTable, HelpComesFromTheTable) {
  Outcome program = RunIt({"--help"});
  EXPECT_EQ(program.status, 0);
  EXPECT_EQ(program.out,
            "Usage: tool [--dir DIR] COMMAND [OPTIONS] [WORDS]\n"
            "\n"
            "Commands:\n"
            "  show [FILE]       shows a file\n"
            "  league COMMAND    the league\n"
            "  help [COMMAND]    a command's usage and options\n"
            "\n"
            "Options of every command:\n"
            "  -d, --dir DIR     the directory\n"
            "  -h, --help        this text\n"
            "  --version         the title and version\n"
            "\n"
            "More in tool(1).\n");
  // A bare `help` and --help must print the same text.
  EXPECT_EQ(RunIt({"help"}).out, program.out);
  EXPECT_EQ(RunIt({"-h", "frob"}).out, program.out);  // --help wins over a fault

  // --csv and --week are listed as the command's own; --dir belongs to the table and so stands
  // among the common ones.
  Outcome standings = RunIt({"help", "league", "standings"});
  EXPECT_EQ(standings.status, 0);
  EXPECT_EQ(standings.out,
            "Usage: tool [--dir DIR] league standings [--csv] [--week N]\n"
            "\n"
            "the league's table\n"
            "\n"
            "Options:\n"
            "  --csv             as CSV\n"
            "  --week N          the week\n"
            "\n"
            "Options of every command:\n"
            "  -d, --dir DIR     the directory\n"
            "  -h, --help        this text\n"
            "  --version         the title and version\n");
  // Options after the command lead to the same page as `help` before it.
  EXPECT_EQ(RunIt({"league", "standings", "-h"}).out, standings.out);

  Outcome league = RunIt({"league", "--help"});
  // A command with sub-commands shows COMMAND in its usage and lists them, instead of being a
  // fault for the missing word.
  EXPECT_NE(league.out.find("Usage: tool [--dir DIR] league COMMAND\n"), std::string::npos) << league.out;
  EXPECT_NE(
      league.out.find("Commands:\n  standings         the league's table\n  join BOARD        joins a league\n"),
      std::string::npos)
      << league.out;
  EXPECT_EQ(RunIt({"help", "league"}).out, league.out);
  // --version is answered before the command would run, so Echo prints nothing.
  EXPECT_EQ(RunIt({"--version", "show"}).out, "tool 1.0\n");
}

}  // namespace
}  // namespace tools
