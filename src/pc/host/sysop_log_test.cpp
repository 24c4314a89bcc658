/*
 * Checks which sink SysopLog picks and what its lines look like in a file.
 */
#include "pc/host/sysop_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "harness.h"

namespace host {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// A file path wins whatever the flag says; without one, the flag decides between stderr and
// syslog.
TEST(SysopLog, TheSinkFollowsWhereTheCallerIs) {
  EXPECT_EQ(SysopLog::Choose("", false), SysopLog::Sink::kStderr);
  EXPECT_EQ(SysopLog::Choose("", true), SysopLog::Sink::kSyslog);
  EXPECT_EQ(SysopLog::Choose("/var/log/lorvo.log", true), SysopLog::Sink::kFile);
  EXPECT_EQ(SysopLog::Choose("/var/log/lorvo.log", false), SysopLog::Sink::kFile);
}

TEST(SysopLog, AFileTakesOneStampedLinePerMessageAndIsAppendedTo) {
  TempDir dir;
  std::string path = dir.path() + "/lorvo.log";
  testing_support::WriteFile(path, "an older line\n");
  {
    // The log is destroyed at the end of this block, before the file is read back.
    SysopLog log(path, true);
    EXPECT_EQ(log.sink(), SysopLog::Sink::kFile);
    log.Write("Could not find ( DOOR.SYS )!");
    log.SetNode(3);
    log.Write("Could not write ( Lorvo.Win ): it is read-only!");
  }
  std::string text = ReadFile(path);
  std::string pid = std::to_string(getpid());
  // regex_match must cover the whole text, so a lost older line or an extra one fails; "node 3: "
  // is expected only after SetNode(3).
  std::regex expected("an older line\n"
                      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d lorvo\\[" + pid + "\\] Could not find \\( DOOR\\.SYS \\)!\n"
                      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d lorvo\\[" + pid + "\\] node 3: Could not write .*!\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(SysopLog, AFileThatCannotBeOpenedFallsBackToSyslog) {
  // With false and no path the sink would be stderr; a path that cannot be opened goes to syslog
  // instead.
  SysopLog log("/nonexistent-folder/lorvo.log", false);
  EXPECT_EQ(log.sink(), SysopLog::Sink::kSyslog);
}

}  // namespace
}  // namespace host
