// The built program's --help and --version: printed on stdout, status 0,
// wherever they stand on the command line and whatever else is there.

#include <gtest/gtest.h>

#include <string>

#include "built_door.h"
#include "door/bbs_type.h"

namespace {

using testing_support::LorvoBinary;
using testing_support::Shell;

TEST(BuiltDoor, HelpAndVersionPrintAndExitZero) {
  std::string help = Shell("cd / && " + LorvoBinary() + " --help 2>/dev/null; echo status=$?");
  EXPECT_EQ(help.rfind("Lorvo Trivia 1.4b\n", 0), 0u) << help;
  EXPECT_NE(help.find("Usage: lorvo [options] DOORCONF.CFG [TYPE]"), std::string::npos);
  EXPECT_NE(help.find("\nstatus=0\n"), std::string::npos) << help;
  EXPECT_EQ(Shell("cd / && " + LorvoBinary() + " -h 2>/dev/null; echo status=$?"), help);
  for (const char* text : {"PCB121", "DOOR32", "--drop-file PATH", "--com1 SPEC", "--local SPEC", "--charset SET",
                           "--log FILE", "DORINFOx.DEF"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
  // The drop-file names and every type key the command line takes, from the BBS-type table.
  EXPECT_NE(help.find("\n  " + door::KnownDropFileNames() + "\n"), std::string::npos) << help;
  for (const door::BbsType& type : door::BbsTypes()) {
    if (!type.command_key) continue;
    EXPECT_NE(help.find(std::string("\n  ") + type.key + " "), std::string::npos) << type.key;
  }
  // Every line fits an 80-column terminal.
  for (size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LE(end - at, 80u) << help.substr(at, end - at);

  std::string version = Shell("cd / && " + LorvoBinary() + " DOORCONF.CFG --version 2>&1; echo status=$?");
  EXPECT_EQ(version, "Lorvo Trivia 1.4b\nstatus=0\n");
}

TEST(BuiltDoor, ABadOptionIsToldOnStderrWithStatusTwo) {
  std::string out = Shell("cd / && LORVO_LOCAL=none " + LorvoBinary() + " --com3 stdio DOORCONF.CFG 2>&1 </dev/null; echo status=$?");
  EXPECT_EQ(out, "lorvo: unknown option --com3 (lorvo --help shows the usage)\nstatus=2\n");
}

}  // namespace
