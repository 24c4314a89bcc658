// DOOR32.SYS: the comm type and handle, the caller, the time, the terminal
// and the node; the file as Synchronet and ENiGMA write it; never written back.

#include <gtest/gtest.h>

#include <filesystem>

#include "door/drop_file.h"
#include "drop_files.h"

namespace {

using testing_support::CrLf;
using testing_support::Fixture;
using testing_support::Lf;
using testing_support::Parse;
using testing_support::StartAndEnd;
using testing_support::TestBbs;
using testing_support::With;

const door::DropFileKind& kDoor32 = testing_support::KindOf("DOOR32");

const std::vector<std::string> kTelnet = {"2", "7", "57600", "Mystic BBS 1.12", "12", "JOHN SMITH", "JOHNNY",
                                          "100", "60", "1", "4"};

TEST(Door32Read, TheCommTypeSaysWhetherACallerIsOnTheLine) {
  struct Case {
    const char* comm;
    const char* handle;
    const char* baud;
    int32_t speed;
    float port;
  } cases[] = {
      {"0", "-1", "0", 1, 0},            // local use
      {"1", "5", "19200", 19200, 1},     // a serial line
      {"2", "7", "57600", 57600, 1},     // a telnet socket
      {"2", "-1", "0", 38400, 1},        // no speed given: a telnet caller all the same
      {"2", "-1", "garbled", 38400, 1},
  };
  for (const Case& c : cases) {
    auto p = Parse(kDoor32, CrLf(With(With(With(kTelnet, 1, c.comm), 2, c.handle), 3, c.baud)));
    ASSERT_EQ(p.fault, "") << c.comm;
    EXPECT_EQ(p.ctx.ConnectSpeed, c.speed) << c.comm << " " << c.baud;
    EXPECT_EQ(p.ctx.ComPortNumber, c.port) << c.comm;
    door::HandedLine handed = kDoor32.handed_line(p.kept);
    EXPECT_EQ(handed.comm_type, std::stoi(c.comm));
    EXPECT_EQ(handed.handle, std::stoi(c.handle));
  }
}

// A comm type that is not a number tells nothing of the line: the file is
// refused, its line named, rather than read as 0 (local) while a caller waits.
TEST(Door32Read, ACommTypeThatIsNotANumberIsRefusedNamingItsLine) {
  for (const char* comm : {"", "X", "two", "2x", "-"}) {
    auto p = Parse(kDoor32, CrLf(With(kTelnet, 1, comm)));
    EXPECT_EQ(p.fault, "line 1, the comm type, is not a number") << comm;
  }
  for (const char* comm : {"0", " 2 ", "1"}) EXPECT_EQ(Parse(kDoor32, CrLf(With(kTelnet, 1, comm))).fault, "") << comm;
}

TEST(Door32Read, CallerTimeTerminalAndNode) {
  auto p = Parse(kDoor32, CrLf(kTelnet));
  EXPECT_EQ(p.ctx.CallerName, "JOHN SMITH");
  EXPECT_EQ(p.ctx.MinutesAllowed, 60);
  EXPECT_EQ(p.ctx.GraphicsMode, 1);
  EXPECT_EQ(p.ctx.NodeNumber, 4);
  EXPECT_EQ(p.ctx.DataBits, 8);
  for (const char* emulation : {"1", "2", "3", "4"})
    EXPECT_EQ(Parse(kDoor32, CrLf(With(kTelnet, 10, emulation))).ctx.GraphicsMode, 1) << emulation;
  EXPECT_EQ(Parse(kDoor32, CrLf(With(kTelnet, 10, "0"))).ctx.GraphicsMode, 0);
  // The real name, else the alias.
  EXPECT_EQ(Parse(kDoor32, CrLf(With(kTelnet, 6, "  "))).ctx.CallerName, "JOHNNY");
}

TEST(Door32Read, AsTheBoardsWriteIt) {
  auto sbbs = Parse(kDoor32, Fixture("DOOR32-SBBS-LF.SYS"));
  ASSERT_EQ(sbbs.fault, "");
  EXPECT_EQ(sbbs.ctx.CallerName, "Jane Caller");
  EXPECT_EQ(sbbs.ctx.ConnectSpeed, 1);  // type 0: local, unless a line is cabled to COM1
  EXPECT_EQ(sbbs.ctx.MinutesAllowed, 45);
  EXPECT_EQ(sbbs.ctx.NodeNumber, 3);

  auto enigma = Parse(kDoor32, Fixture("door32-enigma.sys"));
  ASSERT_EQ(enigma.fault, "");
  EXPECT_EQ(enigma.ctx.CallerName, "nightowl");
  EXPECT_EQ(enigma.ctx.ConnectSpeed, 38400);
  EXPECT_EQ(enigma.ctx.ComPortNumber, 1);
  EXPECT_EQ(enigma.ctx.MinutesAllowed, 256);
  EXPECT_EQ(enigma.ctx.NodeNumber, 2);

  EXPECT_EQ(Parse(kDoor32, Lf(kTelnet)).ctx.CallerName, "JOHN SMITH");
  EXPECT_EQ(Parse(kDoor32, Lf(std::vector<std::string>(kTelnet.begin(), kTelnet.end() - 1))).fault,
            "is too short: line 11 of 11 is missing");
}

// Through the door: the refusal stops the start at once, before any port,
// and names the file and its line.
TEST(Door32Door, ACommTypeThatIsNotANumberStopsTheStart) {
  TestBbs bbs;
  bbs.Write("DOOR32.SYS", CrLf(With(kTelnet, 1, "telnet")));
  bbs.WriteConfig("DOOR32.SYS");
  EXPECT_EQ(bbs.RunDoor([](door::Door& d) { d.StartDoor(); }), 1);
  EXPECT_TRUE(bbs.Saw("Drop file ( DOOR32.SYS ) line 1, the comm type, is not a number!")) << bbs.screen().Dump();
}

// Through the door: a line cabled to COM1 makes comm type 0 a call; the file
// is left exactly as the board wrote it.
TEST(Door32Door, CommTypeZeroIsACallWhenCom1IsCabledAndTheFileIsNotWritten) {
  for (bool cabled : {false, true}) {
    SCOPED_TRACE(cabled);
    TestBbs bbs;
    std::string drop = Fixture("DOOR32-SBBS-LF.SYS");
    std::filesystem::create_directories(bbs.Path("bbs/node3"));
    bbs.Write("bbs/node3/DOOR32.SYS", drop);
    bbs.WriteConfig("bbs/node3/DOOR32.SYS");
    if (cabled) bbs.AttachCaller(1);
    ASSERT_EQ(StartAndEnd(bbs), 0) << bbs.screen().Dump();
    EXPECT_EQ(bbs.door().ctx().BbsType, "DOOR32");
    EXPECT_EQ(bbs.door().ctx().ConnectSpeed, cabled ? 38400 : 1);
    if (cabled) {
      EXPECT_NE(bbs.caller().received().find("Bye"), std::string::npos);
    }
    EXPECT_EQ(bbs.Read("bbs/node3/DOOR32.SYS"), drop);
  }
}

}  // namespace
