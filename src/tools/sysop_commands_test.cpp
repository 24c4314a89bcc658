#include "tools/sysop_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace tools {
namespace {

int RunTool(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  int status = RunSysopTool(args, o, e);
  out = o.str();
  err = e.str();
  return status;
}

std::vector<const host::Option*> EveryOption() {
  const CommandTable& table = SysopCommands();
  std::vector<const host::Option*> options = {&host::kHelpOption, &host::kVersionOption};
  options.insert(options.end(), table.options.begin(), table.options.end());
  for (const Command& command : table.commands)
    options.insert(options.end(), command.options.begin(), command.options.end());
  return options;
}

// An option's name means one thing across the tool: commands that take the
// same option share its row.
TEST(SysopCommands, EachOptionNameAndLetterIsOneOption) {
  std::set<const host::Option*> seen;
  std::set<std::string> names;
  std::set<char> letters;
  for (const host::Option* option : EveryOption()) {
    if (!seen.insert(option).second) continue;
    EXPECT_TRUE(names.insert(option->name).second) << option->name;
    EXPECT_TRUE(!option->letter || letters.insert(option->letter).second) << option->letter;
  }
}

TEST(SysopCommands, TheManualPageTellsEveryCommandAndOption) {
  std::string page = testing_support::ReadFile(testing_support::SourcePath("man/lorvo-sysop.1.scd"));
  std::string commands = page.substr(page.find("\n# COMMANDS\n"));
  for (const Command& command : SysopCommands().commands)
    EXPECT_NE(commands.find(std::string("\n*") + command.name + "*"), std::string::npos) << command.name;
  for (const host::Option* option : EveryOption())
    EXPECT_NE(page.find(std::string("*--") + option->name + "*"), std::string::npos) << option->name;
}

TEST(SysopCommands, HelpForEachCommand) {
  std::string out, err;
  ASSERT_EQ(RunTool({"--help"}, out, err), 0);
  for (const Command& command : SysopCommands().commands) {
    EXPECT_NE(out.find(std::string("\n  ") + command.name), std::string::npos) << command.name;
    std::string help;
    EXPECT_EQ(RunTool({"help", command.name}, help, err), 0);
    EXPECT_EQ(help.rfind(std::string("Usage: lorvo-sysop [--dir DIR] ") + command.name, 0), 0u) << help;
  }
}

TEST(SysopCommands, ACommandLineItCannotUseIsStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"bulletin", "--pick", "3"}, "--pick belongs to build (lorvo-sysop help bulletin shows the usage)"},
      {{"-o", "x", "check"}, "--output belongs to build (lorvo-sysop help check shows the usage)"},
      {{"build", "--pick", "200", "q.txt"},
       "--pick wants a number from 1 to 199 (lorvo-sysop help build shows the usage)"},
      {{"build", "--seed", "x", "q.txt"}, "--seed wants a number (lorvo-sysop help build shows the usage)"},
      {{"build"}, "build wants a source file of questions (lorvo-sysop help build shows the usage)"},
      {{"bulletin", "--csv", "--reset"},
       "bulletin takes one of --csv, --remove and --reset (lorvo-sysop help bulletin shows the usage)"},
      {{"bulletin", "--player-file"},
       "--player-file goes with --remove NAME (lorvo-sysop help bulletin shows the usage)"},
      {{"players", "x"}, "too many words after players (lorvo-sysop help players shows the usage)"},
      {{"frobnicate"}, "unknown command frobnicate (lorvo-sysop --help shows the usage)"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(RunTool(c.args, out, err), 2) << c.err;
    EXPECT_EQ(err, "lorvo-sysop: " + c.err + "\n");
  }
}

}  // namespace
}  // namespace tools
