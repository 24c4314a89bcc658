// The host's look at the drop file before the door starts: the port, the
// node, and the line a kind names through its table (DOOR32.SYS's comm type
// and handle); nothing for a file that is missing or of no kind.

#include "door/drop_line.h"

#include <gtest/gtest.h>

#include "drop_files.h"
#include "pc/dos_files.h"

namespace {

using testing_support::CrLf;
using testing_support::DoorSysCall;
using testing_support::DoorSysLines;

TEST(PeekDropLine, TheLineTheDropFileNames) {
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    std::string tail;
    door::DropLine line;  // port, comm type, handle, node
  };
  const Case cases[] = {
      {"DOOR32.SYS on a telnet socket", "DOOR32.SYS",
       CrLf({"2", "7", "57600", "BBS", "12", "JOHN SMITH", "JOHNNY", "100", "60", "1", "4"}), "", {1, 2, 7, 4}},
      {"DOOR32.SYS, local", "DOOR32.SYS", CrLf({"0", "-1", "0", "BBS", "1", "SAM", "SAM", "100", "60", "1", "1"}), "",
       {0, 0, -1, 1}},
      {"DOOR.SYS on COM2 names no handle", "DOOR.SYS", CrLf(DoorSysLines({.port = "COM2:", .node = 3})), "",
       {2, -1, -1, 3}},
      {"a key over the name", "NODE3.TXT", CrLf(DoorSysLines({.node = 3})), " DOORSYS", {1, -1, -1, 3}},
      {"a name of no kind", "CALLER.TXT", CrLf(DoorSysLines({})), "", {0, -1, -1, 0}},
      {"a DOOR32.SYS cut short", "DOOR32.SYS", CrLf({"2", "7"}), "", {0, -1, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.path() + "/DOORCONF.CFG", CrLf({c.name, "BBS", "SAM", "SYSOP"}));
    testing_support::WriteFile(dir.path() + "/" + c.name, c.bytes);
    pc::DosFiles files(dir.path());
    const door::DropLine line = door::PeekDropLine(files, "DOORCONF.CFG" + c.tail, "");
    EXPECT_EQ(line.port, c.line.port);
    EXPECT_EQ(line.comm_type, c.line.comm_type);
    EXPECT_EQ(line.handle, c.line.handle);
    EXPECT_EQ(line.node, c.line.node);
  }
}

}  // namespace
