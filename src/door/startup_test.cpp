/*
 * Runs Door::StartDoor against a simulated machine and checks what it leaves on the screen and in
 * the door's context. Each test writes a configuration file or leaves it out, starts the door with
 * a command tail and then looks at the result. Many name a drop file that is never created: path,
 * type, sharing and escapes are all set before the drop file is read, so they can be checked even
 * if the start then fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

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
  // A tail of blanks must act like an empty one, since CapitalTail trims it before the file name
  // is cut out.
  for (const char* tail : {"", "   "}) {
    TestBbs bbs;
    EXPECT_NE(bbs.RunDoor([](Door& d) { d.StartDoor(); }, tail), 0);
    EXPECT_EQ(Line(bbs, 1), std::make_pair(std::string("No configuration file given!"), 12));
    EXPECT_EQ(Line(bbs, 2), std::make_pair(std::string("Example: DOOR DOORCONF.CFG"), 14));
  }
}

// The leading blanks go, the tail is put in capitals, and the name ends at the first blank, so
// "rbbs" is not part of the name shown.
TEST(StartDoor, ConfigurationFileNotFoundShowsTheNameInCapitals) {
  TestBbs bbs;
  EXPECT_NE(bbs.RunDoor([](Door& d) { d.StartDoor(); }, "  MyConf.cfg rbbs"), 0);
  EXPECT_EQ(Line(bbs, 1), std::make_pair(std::string("Configuration file ( MYCONF.CFG ) not found!"), 12));
}

TEST(StartDoor, ReadsTheFourLinesAndMissingLinesAreEmpty) {
  TestBbs bbs;
  // The first line ends in CR LF and the second in LF alone; both endings must be accepted.
  bbs.Write("DOORCONF.CFG", "C:\\BBS\\DOOR.SYS\r\nNIGHT OWL\n");
  bbs.RunDoor([](Door& d) { d.StartDoor(); });
  const DoorContext& ctx = bbs.door().ctx();
  EXPECT_EQ(ctx.DropFilePath, "C:\\BBS\\DOOR.SYS");
  EXPECT_EQ(ctx.BbsName, "NIGHT OWL");
  EXPECT_EQ(ctx.SysopFirstName, "");
  EXPECT_EQ(ctx.SysopLastName, "");
}

// Keys are found inside longer words, so PCB1215 counts as PCB121. The order in the tail does not
// matter: WILDCAT beats PCB121 from either side.
TEST(StartDoor, ChoosesTheBbsType) {
  struct Case {
    const char* drop_file;
    const char* tail;
    const char* type;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", "PCB14"},
      {"C:\\BBS\\DOOR.SYS", "DOORCONF.CFG", "DOORSYS"},
      {"C:\\WC\\CALLINFO.BBS", "DOORCONF.CFG", "WILDCAT"},
      {"C:\\RBBS\\DORINFO1.DEF", "DOORCONF.CFG", "RBBS"},
      // Names in any case, and DORINFOx.DEF for any node.
      {"C:\\PCB\\pcboard.sys", "DOORCONF.CFG", "PCB14"},
      {"/sbbs/node1/door.sys", "DOORCONF.CFG", "DOORSYS"},
      {"DORINFO2.DEF", "DOORCONF.CFG", "RBBS"},
      {"dorinfo3.def", "DOORCONF.CFG", "RBBS"},
      {"/sbbs/node10/DORINFOA.DEF", "DOORCONF.CFG", "RBBS"},
      {"/sbbs/node1/DOOR32.SYS", "DOORCONF.CFG", "DOOR32"},
      {"drop/node2/door32.sys", "DOORCONF.CFG", "DOOR32"},
      // Keys win over the name, and of two keys the later in the search order.
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG RBBS", "RBBS"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG pcb121", "PCB121"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG PCB122", "PCB122"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG PCB1215", "PCB121"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG PCB121 WILDCAT", "WILDCAT"},
      {"C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG WILDCAT PCB121", "WILDCAT"},
      {"C:\\BBS\\DOOR.SYS", "DOORCONF.CFG DOORSYS RBBS", "RBBS"},
      {"NODE1.TXT", "DOORCONF.CFG door32", "DOOR32"},
      {"C:\\BBS\\DOOR.SYS", "DOORCONF.CFG DOOR32 WILDCAT", "DOOR32"},
  };
  for (const Case& c : cases) {
    // A new machine for each case keeps the files and context of one from reaching the next.
    TestBbs bbs;
    bbs.Write("DOORCONF.CFG", CrLf({c.drop_file, "BBS", "SAM", "SYSOP"}));
    bbs.RunDoor([](Door& d) { d.StartDoor(); }, c.tail);
    EXPECT_EQ(bbs.door().ctx().BbsType, c.type) << c.drop_file << " / " << c.tail;
  }
}

// The context still holds the default PCB14 here, so the refusal has to rest on the type lookup
// finding nothing. PCB14 is missing from the keys listed because the file name selects it.
TEST(StartDoor, ADropFileOfNoKnownKindIsRefusedByName) {
  TestBbs bbs;
  bbs.Write("DOORCONF.CFG", CrLf({"/bbs/node1/CALLER.TXT", "BBS", "SAM", "SYSOP"}));
  bbs.Write("CALLER.TXT", "anything\r\n");
  EXPECT_EQ(bbs.RunDoor([](Door& d) { d.StartDoor(); }), 1);
  EXPECT_EQ(Line(bbs, 1), std::make_pair(std::string("Drop file ( /bbs/node1/CALLER.TXT ) is of no kind the door knows!"), 12));
  EXPECT_EQ(Line(bbs, 2).first, "Known names: PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, CALLINFO.BBS, DOOR32.SYS");
  EXPECT_EQ(Line(bbs, 3).first, "Or give a type key: PCB121, PCB122, DOORSYS, RBBS, WILDCAT, DOOR32");
}

// The path given on the command line replaces line 1, and only keys in the
// tail choose a type: a folder called WILDCAT chooses nothing by itself.
TEST(StartDoor, ADropFilePathFromTheCommandLineReplacesLineOne) {
  TestBbs bbs;
  bbs.Write("DOORCONF.CFG", CrLf({"PCBOARD.SYS", "NIGHT OWL", "SAM", "SYSOP"}));
  std::filesystem::create_directories(bbs.Path("WILDCAT/NODE3"));
  bbs.Write("WILDCAT/NODE3/DOOR.SYS", "");
  bbs.RunDoor([](Door& d) {
    // Must come before StartDoor, which looks at the given path once, just after reading the
    // configuration file.
    d.GiveDropFilePath("WILDCAT/NODE3/DOOR.SYS");
    d.StartDoor();
  });
  EXPECT_EQ(bbs.door().ctx().DropFilePath, "WILDCAT/NODE3/DOOR.SYS");
  EXPECT_EQ(bbs.door().ctx().BbsName, "NIGHT OWL");
  EXPECT_EQ(bbs.door().ctx().BbsType, "DOORSYS");
}

TEST(StartDoor, TheConfigurationFilesOwnNameCanCarryTheKey) {
  TestBbs bbs;
  bbs.Write("RBBS.CFG", CrLf({"C:\\PCB\\PCBOARD.SYS", "BBS", "SAM", "SYSOP"}));
  bbs.RunDoor([](Door& d) { d.StartDoor(); }, "rbbs.cfg");
  EXPECT_EQ(bbs.door().ctx().BbsType, "RBBS");
}

TEST(StartDoor, LoadsSharingRetriesAndEscapes) {
  TestBbs bbs;
  // NONE.SYS matches no type, so this start fails, but only after sharing and escapes are set up.
  bbs.Write("DOORCONF.CFG", CrLf({"NONE.SYS", "BBS", "SAM", "SYSOP"}));
  bbs.RunDoor([](Door& d) { d.StartDoor(); });
  EXPECT_EQ(bbs.door().ctx().ShareLoaded, 1);
  ASSERT_FALSE(bbs.machine.dos().share_settings().empty());
  // The pair is retries, then delay, as given to SetShareRetries.
  EXPECT_EQ(bbs.machine.dos().share_settings().front(), std::make_pair(5, 2));
  EXPECT_EQ(bbs.door().ctx().EscReset, "\x1B[0m");
}

}  // namespace
}  // namespace door
