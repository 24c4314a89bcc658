// The built program's --help and --version: printed on stdout, status 0,
// wherever they stand on the command line and whatever else is there.

#include <gtest/gtest.h>

#include <string>

#include "built_door.h"

namespace {

using testing_support::LorvoBinary;
using testing_support::Shell;

TEST(BuiltDoor, HelpAndVersionPrintAndExitZero) {
  std::string help = Shell("cd / && " + LorvoBinary() + " --help 2>/dev/null; echo status=$?");
  EXPECT_EQ(help.rfind("Lorvo Trivia 1.4b\n", 0), 0u) << help;
  EXPECT_NE(help.find("Usage: lorvo [options] DOORCONF.CFG [TYPE]"), std::string::npos);
  EXPECT_NE(help.find("\nstatus=0\n"), std::string::npos) << help;
  EXPECT_EQ(Shell("cd / && " + LorvoBinary() + " -h 2>/dev/null; echo status=$?"), help);

  std::string version = Shell("cd / && " + LorvoBinary() + " DOORCONF.CFG --version 2>&1; echo status=$?");
  EXPECT_EQ(version, "Lorvo Trivia 1.4b\nstatus=0\n");
}

TEST(BuiltDoor, ABadOptionIsToldOnStderrWithStatusTwo) {
  std::string out = Shell("cd / && LORVO_LOCAL=none " + LorvoBinary() + " --com3 stdio DOORCONF.CFG 2>&1 </dev/null; echo status=$?");
  EXPECT_EQ(out, "lorvo: unknown option --com3 (lorvo --help shows the usage)\nstatus=2\n");
}

}  // namespace
