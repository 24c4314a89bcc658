/*
 * Runs the tool in-process on word lists and compares its exit status and, for most runs, the
 * exact text it writes. RunTool is the way in for the tests that run a command, and the two
 * recursive walkers flatten the command table into option rows and whole names, so that the checks
 * of help, manual page and option names take in new rows by themselves. Tests that need files make
 * them in temporary directories, and later steps there read what earlier ones wrote. Status 0
 * stands for success, 1 for a file missing or at fault, 2 for a command line that cannot be used.
 */
#include "tools/sysop_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "tools/caller_texts.h"

namespace tools {
namespace {

// Both strings are replaced, not added to, so one pair serves several runs in a row and holds the
// last run's text alone.
int RunTool(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  int status = RunSysopTool(args, o, e);
  out = o.str();
  err = e.str();
  return status;
}

// Goes depth first, a command's own options ahead of its sub-commands', and ends where
// sub_commands is empty. An option that two commands share comes out twice, as the same pointer;
// whoever uses the list must allow for repeats.
void AddOptions(std::span<const Command> commands, std::vector<const host::Option*>& options) {
  for (const Command& command : commands) {
    options.insert(options.end(), command.options.begin(), command.options.end());
    AddOptions(command.sub_commands, options);
  }
}

// Help and version are put in by hand, then come the table's own options and those of the commands
// at any depth.
std::vector<const host::Option*> EveryOption() {
  const CommandTable& table = SysopCommands();
  std::vector<const host::Option*> options = {&host::kHelpOption, &host::kVersionOption};
  options.insert(options.end(), table.options.begin(), table.options.end());
  AddOptions(table.commands, options);
  return options;
}

/// Every command by its whole name ("daily boards"); one that holds sub-commands by theirs.
std::vector<std::string> EveryCommand(std::span<const Command> commands, const std::string& outer = "") {
  std::vector<std::string> names;
  for (const Command& command : commands) {
    std::string name = outer + command.name;
    // The name so far and a space become the prefix one level down: "daily" passes on "daily ",
    // which gives "daily boards".
    std::vector<std::string> inner = EveryCommand(command.sub_commands, name + " ");
    // Only a command without sub-commands is listed itself, so "daily" alone is not among the
    // names.
    if (inner.empty()) names.push_back(name);
    names.insert(names.end(), inner.begin(), inner.end());
  }
  return names;
}

// With --dir, every relative path a command is given is taken from the door's
// directory, as its own files are: check's and list's FILE, build's sources
// and -o FILE; an absolute one stays as given. Counts of one are singular.
TEST(SysopCommands, RelativePathsAreTakenFromTheDoorsDirectory) {
  // One directory holds the door, the other a source that is reached by its absolute path alone.
  testing_support::TempDir dir, elsewhere;
  const std::string door = dir.path() + "/door";
  ASSERT_EQ(mkdir(door.c_str(), 0755), 0);
  testing_support::WriteFile(door + "/mine.txt", "Which planet is red?\nVenus\n* Mars\nJupiter\nSaturn\n");
  testing_support::WriteFile(elsewhere.path() + "/more.txt", "Which is the largest?\n* Jupiter\nMars\nVenus\nEarth\n");
  std::string out, err;
  // An ASSERT, as the checks below read the LORVO.DAT that this build writes.
  ASSERT_EQ(RunTool({"--dir", door, "build", "-o", "LORVO.DAT", "mine.txt"}, out, err), 0) << err;
  EXPECT_EQ(out, "Wrote " + door + "/LORVO.DAT: 1 question.\n");
  // With no file named, check takes the door's LORVO.DAT, so both forms must print the same line.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--dir", door, "check"},
                                               std::vector<std::string>{"--dir", door, "check", "LORVO.DAT"}}) {
    ASSERT_EQ(RunTool(args, out, err), 0) << err;
    EXPECT_EQ(out, door + "/LORVO.DAT: sound, 1 question\n");
  }
  // The short -d and the joined --output= must do what the long, separate forms did. The pack is
  // replaced, not added to: mine.txt and more.txt give 2 questions, not 3.
  ASSERT_EQ(RunTool({"-d", door, "build", "--output=LORVO.DAT", "mine.txt", elsewhere.path() + "/more.txt"}, out, err),
            0)
      << err;
  EXPECT_EQ(out, "Wrote " + door + "/LORVO.DAT: 2 questions.\n");
  // The name is given without the door's directory: no history file may turn up under the bare
  // name.
  EXPECT_FALSE(testing_support::FileExistsOnHost("LORVO.DAT.history"));
  // A file that is not there is status 1; status 2 is kept for command lines the tool cannot use.
  EXPECT_EQ(RunTool({"--dir", door, "list", "missing.txt"}, out, err), 1);
  EXPECT_EQ(err, "lorvo-sysop: " + door + "/missing.txt: no such file\n");
}

// An option's name means one thing across the tool: commands that take the
// same option share its row.
TEST(SysopCommands, EachOptionNameAndLetterIsOneOption) {
  std::set<const host::Option*> seen;
  std::set<std::string> names;
  std::set<char> letters;
  for (const host::Option* option : EveryOption()) {
    // The same row met again through another command is passed over by its address. Two separate
    // rows that are both named "output" would get past this line and fail on the name.
    if (!seen.insert(option).second) continue;
    EXPECT_TRUE(names.insert(option->name).second) << option->name;
    // A letter of 0 means that the option has none, and any number of options may lack one.
    EXPECT_TRUE(!option->letter || letters.insert(option->letter).second) << option->letter;
  }
}

TEST(SysopCommands, TheManualPageTellsEveryCommandAndOption) {
  std::string page = testing_support::ReadFile(testing_support::SourcePath("man/lorvo-sysop.1.scd"));
  // Command names are looked for from this heading on, so a mention further up does not count.
  // Without the heading, find gives npos and substr throws.
  std::string commands = page.substr(page.find("\n# COMMANDS\n"));
  // A name must open its line and be bold as a whole: "daily boards" needs a line that begins with
  // *daily boards*.
  for (const std::string& name : EveryCommand(SysopCommands().commands))
    EXPECT_NE(commands.find("\n*" + name + "*"), std::string::npos) << name;
  // Options may stand anywhere in the page, so the whole of it is searched.
  for (const host::Option* option : EveryOption())
    EXPECT_NE(page.find(std::string("*--") + option->name + "*"), std::string::npos) << option->name;
}

TEST(SysopCommands, HelpForEachCommand) {
  std::string out, err;
  ASSERT_EQ(RunTool({"--help"}, out, err), 0);
  // The general help is held to the top-level commands only; sub-commands are covered by the loop
  // below.
  for (const Command& command : SysopCommands().commands)
    EXPECT_NE(out.find(std::string("\n  ") + command.name), std::string::npos) << command.name;
  for (const std::string& name : EveryCommand(SysopCommands().commands)) {
    std::vector<std::string> args = {"help"};
    // Splits a whole name into words, so "daily boards" is asked for as help daily boards.
    std::istringstream words(name);
    for (std::string word; words >> word;) args.push_back(word);
    std::string help;
    EXPECT_EQ(RunTool(args, help, err), 0) << name;
    // Looking backwards from position 0 can match only at the start, so this tests how the help
    // begins.
    EXPECT_EQ(help.rfind("Usage: lorvo-sysop [--dir DIR] " + args[1], 0), 0u) << help;
    size_t at = 0;  // the command's words in order, each command's own options after its word
    // Each search starts where the last word was found, which keeps the words in order. A missing
    // word leaves npos, which ends the loop and then fails the comparison below.
    for (size_t word = 1; word < args.size() && at != std::string::npos; ++word) at = help.find(" " + args[word], at);
    EXPECT_LT(at, help.find('\n')) << help;
  }
}

TEST(SysopCommands, ACommandLineItCannotUseIsStatusTwo) {
  // The err field leaves out the "lorvo-sysop: " in front and the line's end, which the loop adds.
  // The test makes none of the files named here, such as q.txt: the words themselves must be
  // refused, with status 2, and not a missing file reported. An option ahead of the command word
  // is judged by that command too, as "-o x check" shows.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"bulletin", "--pick", "3"}, "--pick belongs to build (lorvo-sysop help bulletin shows the usage)"},
      {{"-o", "x", "check"},
       "--output belongs to build and import and bulletin and daily boards and league standings (lorvo-sysop help "
       "check shows the usage)"},
      {{"build", "--encoding", "base64", "q.txt"}, "--encoding belongs to import (lorvo-sysop help build shows the usage)"},
      {{"build", "--category", "Music", "q.txt"},
       "--category, --difficulty and --no-balance go with --pick N (lorvo-sysop help build shows the usage)"},
      {{"build", "--pick", "9", "--difficulty", "tough", "q.txt"},
       "--difficulty wants easy, medium or hard (lorvo-sysop help build shows the usage)"},
      {{"list", "--category", "A", "--category", "B"}, "list takes one --category (lorvo-sysop help list shows the usage)"},
      {{"import", "a.json", "b.json"}, "too many words after import (lorvo-sysop help import shows the usage)"},
      {{"import", "--encoding", "rot13", "a.json"},
       "--encoding wants default, url3986 or base64 (lorvo-sysop help import shows the usage)"},
      {{"build", "--pick", "200", "q.txt"},
       "--pick wants a number from 1 to 199 (lorvo-sysop help build shows the usage)"},
      {{"build", "--seed", "x", "q.txt"}, "--seed wants a number (lorvo-sysop help build shows the usage)"},
      {{"build"}, "build wants a source file of questions (lorvo-sysop help build shows the usage)"},
      {{"bulletin", "--csv", "--reset"},
       "bulletin takes one of --csv, --json, --html, --remove and --reset (lorvo-sysop help bulletin shows the "
       "usage)"},
      {{"bulletin", "--player-file"},
       "--player-file goes with --remove NAME (lorvo-sysop help bulletin shows the usage)"},
      {{"players", "x"}, "too many words after players (lorvo-sysop help players shows the usage)"},
      {{"frobnicate"}, "unknown command frobnicate (lorvo-sysop --help shows the usage)"},
      {{"daily"}, "daily wants a command: boards, set, remove, csv (lorvo-sysop help daily shows the usage)"},
      {{"daily", "whatever"}, "unknown command daily whatever (lorvo-sysop help daily shows the usage)"},
      {{"daily", "remove"}, "daily remove wants a player's name (lorvo-sysop help daily remove shows the usage)"},
      {{"daily", "boards", "--month", "2026-11"},
       "--month belongs to daily remove and daily csv (lorvo-sysop help daily boards shows the usage)"},
      {{"daily", "boards", "--zone", "Mars/Olympus"},
       "no such time zone Mars/Olympus (lorvo-sysop help daily boards shows the usage)"},
      {{"daily", "set", "--questions", "30"},
       "--questions wants a number from 5 to 20 (lorvo-sysop help daily set shows the usage)"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(RunTool(c.args, out, err), 2) << c.err;
    EXPECT_EQ(err, "lorvo-sysop: " + c.err + "\n");
  }
}

TEST(SysopCommands, CheckLooksAtTheSysopsScreensAndTextsInTheDoorsFolder) {
  testing_support::TempDir dir;
  // Writes into the temporary directory, which stands in for the door's.
  auto write = [&](const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir.path() + "/" + name, bytes);
  };
  std::string out, err;
  // This is the pack from the source tree, so the 199 below changes with the number of questions
  // in that file.
  write("LORVO.DAT", testing_support::ReadFile(testing_support::SourcePath("data/LORVO.DAT")));
  ASSERT_EQ(RunTool({"--dir", dir.path(), "check"}, out, err), 0) << err;
  EXPECT_EQ(out, dir.path() + "/LORVO.DAT: sound, 199 questions\n") << "nothing else when nothing else is there";

  // Written in small letters, yet the report shows TITLE.ANS. The first escape, bold and red, is
  // within what the screen can show; only the second, 38;5;9, is a fault.
  write("title.ans", "\x1B[1;31mHello\x1B[38;5;9m!\r\n");
  write("TITLE.ASC", "Hello!\r\n");
  write("lorvo.lng", "title.presents = @BBS@ PRÄSENTIERT\nno.such = key\n");
  // A fault makes the status 1 but does not stop the run: the files after TITLE.ANS are still
  // reported, the sound ones among them.
  EXPECT_EQ(RunTool({"--dir", dir.path(), "check"}, out, err), 1) << err;
  const std::string at = dir.path() + "/";
  // The order is part of what is checked: the pack, the two screens, then the texts.
  EXPECT_EQ(out, at + "LORVO.DAT: sound, 199 questions\n" + at +
                     "TITLE.ANS:1: ESC[38;5;9m: a colour or look beyond the PC's sixteen colours, bold, blink and "
                     "reverse, which the door's screen cannot show: it passes it over, and the caller's terminal does "
                     "what it will with it\n" +
                     at + "TITLE.ANS: 1 fault\n" + at + "TITLE.ASC: sound, 8 bytes\n" + at +
                     "LORVO.LNG:2: no.such: no text has this key (lorvo-sysop texts lists them)\n" + at +
                     "LORVO.LNG: 1 fault\n");
  // A file named on the command line is checked by its kind.
  EXPECT_EQ(RunTool({"check", at + "TITLE.ASC"}, out, err), 0);
  // The size counts the line's end: six characters, CR and LF make 8 bytes.
  EXPECT_EQ(out, at + "TITLE.ASC: sound, 8 bytes\n");
  // A text file under a name of its own, reported as it was given. Leaving keys out is no fault.
  write("mine.lng", "title.presents = @BBS@ PRÄSENTIERT\n");
  EXPECT_EQ(RunTool({"check", at + "mine.lng"}, out, err), 0);
  // The total comes from the table of texts, so adding a text does not break this line.
  EXPECT_EQ(out, at + "mine.lng: sound, 1 of " + std::to_string(AllTextRows().size()) + " texts given\n");
}

// The output must be the starting file and nothing more, with no message on the error stream, so
// that it can be sent straight into a file.
TEST(SysopCommands, TextsWritesTheStartingFile) {
  std::string out, err;
  ASSERT_EQ(RunTool({"texts"}, out, err), 0);
  EXPECT_EQ(out, StartingTextFile(AllTextRows()));
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace tools
