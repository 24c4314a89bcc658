#include <gtest/gtest.h>

#include "harness.h"

namespace door {
namespace {

using testing_support::CrLf;
using testing_support::TestBbs;

/// Row `row` of the screen, trimmed, and the colour of its first cell.
std::pair<std::string, int> Line(TestBbs& bbs, int row) {
  return {bbs.screen().RowTrimmed(row), bbs.screen().At(row, 1).fg};
}

TEST(StartDoor, NoConfigurationFileGiven) {
  for (const char* tail : {"", "   "}) {
    TestBbs bbs;
    EXPECT_NE(bbs.RunDoor([](Door& d) { d.StartDoor(); }, tail), 0);
    EXPECT_EQ(Line(bbs, 1), std::make_pair(std::string("No configuration file given!"), 12));
    EXPECT_EQ(Line(bbs, 2), std::make_pair(std::string("Example: DOOR DOORCONF.CFG"), 14));
  }
}

TEST(StartDoor, ConfigurationFileNotFoundShowsTheNameInCapitals) {
  TestBbs bbs;
  EXPECT_NE(bbs.RunDoor([](Door& d) { d.StartDoor(); }, "  MyConf.cfg rbbs"), 0);
  EXPECT_EQ(Line(bbs, 1), std::make_pair(std::string("Configuration file ( MYCONF.CFG ) not found!"), 12));
}

TEST(StartDoor, ReadsTheFourLinesAndMissingLinesAreEmpty) {
  TestBbs bbs;
  bbs.Write("DOORCONF.CFG", "C:\\BBS\\DOOR.SYS\r\nNIGHT OWL\n");
  bbs.RunDoor([](Door& d) { d.StartDoor(); });
  const DoorContext& ctx = bbs.door().ctx();
  EXPECT_EQ(ctx.DropFilePath, "C:\\BBS\\DOOR.SYS");
  EXPECT_EQ(ctx.BbsName, "NIGHT OWL");
  EXPECT_EQ(ctx.SysopFirstName, "");
  EXPECT_EQ(ctx.SysopLastName, "");
}

TEST(StartDoor, ChoosesTheBbsType) {
  struct Case {
    const char* drop_file;
    const char* tail;
    const char* type;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", "PCB14"},
      {"C:\\PCB\\pcboard.sys", "DOORCONF.CFG", "PCB14"},  // endings compare with capitals
      {"C:\\BBS\\DOOR.SYS", "DOORCONF.CFG", "DOORSYS"},
      {"C:\\BBS\\door.sys", "DOORCONF.CFG", "PCB14"},
      {"C:\\WC\\CALLINFO.BBS", "DOORCONF.CFG", "WILDCAT"},
      {"C:\\RBBS\\DORINFO1.DEF", "DOORCONF.CFG", "RBBS"},
      {"C:\\BBS\\OTHER.TXT", "DOORCONF.CFG", "PCB14"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG RBBS", "RBBS"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG pcb121", "PCB121"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG PCB122", "PCB122"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG PCB1215", "PCB121"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG PCB121 WILDCAT", "WILDCAT"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG WILDCAT PCB121", "WILDCAT"},
      {"C:\\BBS\\DOOR.SYS", "DOORCONF.CFG DOORSYS RBBS", "RBBS"},
  };
  for (const Case& c : cases) {
    TestBbs bbs;
    bbs.Write("DOORCONF.CFG", CrLf({c.drop_file, "BBS", "SAM", "SYSOP"}));
    bbs.RunDoor([](Door& d) { d.StartDoor(); }, c.tail);
    EXPECT_EQ(bbs.door().ctx().BbsType, c.type) << c.drop_file << " / " << c.tail;
  }
}

TEST(StartDoor, TheConfigurationFilesOwnNameCanCarryTheKey) {
  TestBbs bbs;
  bbs.Write("RBBS.CFG", CrLf({"C:\\PCB\\PCBOARD.SYS", "BBS", "SAM", "SYSOP"}));
  bbs.RunDoor([](Door& d) { d.StartDoor(); }, "rbbs.cfg");
  EXPECT_EQ(bbs.door().ctx().BbsType, "RBBS");
}

TEST(StartDoor, LoadsSharingRetriesAndEscapes) {
  TestBbs bbs;
  bbs.Write("DOORCONF.CFG", CrLf({"NONE.SYS", "BBS", "SAM", "SYSOP"}));
  bbs.RunDoor([](Door& d) { d.StartDoor(); });
  EXPECT_EQ(bbs.door().ctx().ShareLoaded, 1);
  ASSERT_FALSE(bbs.machine.dos().share_settings().empty());
  EXPECT_EQ(bbs.machine.dos().share_settings().front(), std::make_pair(5, 2));
  EXPECT_EQ(bbs.door().ctx().EscReset, "\x1B[0m");
}

}  // namespace
}  // namespace door
