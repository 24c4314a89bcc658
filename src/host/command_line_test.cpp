#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(CommandLine, OptionsComeOutBeforeTheDescribedFormIsRead) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
    std::string drop_file;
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
    EXPECT_EQ(line.settings.count("LORVO_COM1") ? line.settings.at("LORVO_COM1") : "", c.com1);
  }
}

TEST(CommandLine, EverySettingHasItsOptionAndWinsOverTheEnvironment) {
  CommandLine line = ParseCommandLine(
      {"--com1", "stdio", "--com2=/dev/ttyS1", "--local", "none", "--charset=utf8", "--log", "/var/log/lorvo.log"});
  ASSERT_EQ(line.error, "");
  Setting environment = [](const char* name) -> const char* {
    return std::string(name) == "LORVO_CHARSET" || std::string(name) == "LORVO_LOCAL" ? "cp437" : "from-env";
  };
  Setting setting = SettingsFrom(line, environment);
  EXPECT_STREQ(setting("LORVO_COM1"), "stdio");
  EXPECT_STREQ(setting("LORVO_COM2"), "/dev/ttyS1");
  EXPECT_STREQ(setting("LORVO_LOCAL"), "none");
  EXPECT_STREQ(setting("LORVO_CHARSET"), "utf8");
  EXPECT_STREQ(setting("LORVO_LOG"), "/var/log/lorvo.log");
  EXPECT_STREQ(SettingsFrom(ParseCommandLine({"X.CFG"}), environment)("LORVO_COM1"), "from-env");
}

TEST(CommandLine, BadOptionsAreToldClearly) {
  EXPECT_EQ(ParseCommandLine({"--com3", "stdio", "X.CFG"}).error,
            "unknown option --com3 (lorvo --help shows the usage)");
  EXPECT_EQ(ParseCommandLine({"X.CFG", "--drop-file"}).error, "--drop-file wants a value (lorvo --help shows the usage)");
  EXPECT_EQ(ParseCommandLine({"--log=", "X.CFG"}).error, "--log wants a value (lorvo --help shows the usage)");
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"DOORCONF.CFG", "--version"}).version);
  EXPECT_EQ(VersionText(), "Lorvo Trivia 1.4b\n");
  std::string usage =
      UsageText("PCBOARD.SYS, DORINFOx.DEF", {{"PCB121", "PCBOARD.SYS of PCBoard 12"}, {"RBBS", "DORINFOx.DEF"}});
  for (const char* text : {"lorvo [options] DOORCONF.CFG [TYPE]", "--drop-file PATH", "--com1 SPEC", "--local SPEC",
                           "--charset SET", "--log FILE", "\n  PCBOARD.SYS, DORINFOx.DEF\n",
                           "\n  PCB121            PCBOARD.SYS of PCBoard 12\n  RBBS              DORINFOx.DEF\n"})
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  // Every line fits an 80-column terminal.
  for (size_t at = 0, end; at < usage.size(); at = end + 1) {
    end = usage.find('\n', at);
    EXPECT_LE(end - at, 80u) << usage.substr(at, end - at);
  }
}

}  // namespace
}  // namespace host
