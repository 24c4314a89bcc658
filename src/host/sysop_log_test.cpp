#include "host/sysop_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <vector>

#include "harness.h"

namespace host {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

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
    SysopLog log(path, true);
    EXPECT_EQ(log.sink(), SysopLog::Sink::kFile);
    log.Write("Could not find ( DOOR.SYS )!");
    log.SetNode(3);
    log.Write("Could not write ( Lorvo.Win ): it is read-only!");
  }
  std::stringstream text(ReadFile(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << text.str();
  EXPECT_EQ(lines[0], "an older line");
  std::string who = " lorvo[" + std::to_string(getpid()) + "] ";
  EXPECT_EQ(lines[1].substr(19), who + "Could not find ( DOOR.SYS )!");
  EXPECT_EQ(lines[2].substr(19), who + "node 3: Could not write ( Lorvo.Win ): it is read-only!");
  // Each line begins with its local time, YYYY-MM-DD HH:MM:SS.
  for (const std::string& line : {lines[1], lines[2]}) {
    const std::string shape = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < shape.size(); ++i)
      EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i])
          << line;
  }
}

TEST(SysopLog, AFileThatCannotBeOpenedFallsBackToSyslog) {
  SysopLog log("/nonexistent-folder/lorvo.log", false);
  EXPECT_EQ(log.sink(), SysopLog::Sink::kSyslog);
}

}  // namespace
}  // namespace host
