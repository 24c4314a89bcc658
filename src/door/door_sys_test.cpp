// DOOR.SYS: the reader's rules, the write-back's lines, and the samples of
// real boards read and written back.

#include <gtest/gtest.h>

#include "door/drop_file.h"
#include "drop_files.h"

namespace {

using testing_support::CrLf;
using testing_support::Fixture;
using testing_support::Lf;
using testing_support::Parse;
using testing_support::SplitLines;
using testing_support::With;
using testing_support::WriteBack;

const door::DropFileKind& kDoorSys = testing_support::KindOf("DOORSYS");

/// A local caller's DOOR.SYS as a board writes it.
const std::vector<std::string> kLocal = {
    "COM0:", "0", "8", "1", "N", "Y", "N", "0", "0", "JANE DOE", "Springfield, IL", "217 555-0100",
    "217 555-0101", "SECRET", "100", "12", "11-29-2026", "3600", "60", "GR", "24", "N", "1", "1",
    "12-31-2099", "7", "Z", "0", "0", "1000"};

struct LineCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;  // lines changed from kLocal
  int32_t speed;
  float port;
  float data_bits;
  float graphics;
  float minutes;
  std::string caller;
};

class DoorSysRead : public testing::TestWithParam<LineCase> {};

TEST_P(DoorSysRead, WorksOutTheLineAndTheCaller) {
  const LineCase& c = GetParam();
  std::vector<std::string> lines = kLocal;
  for (const auto& [number, text] : c.lines) lines = With(lines, number, text);
  auto p = Parse(kDoorSys, CrLf(lines));
  ASSERT_EQ(p.fault, "");
  EXPECT_EQ(p.ctx.ConnectSpeed, c.speed);
  EXPECT_EQ(p.ctx.ComPortNumber, c.port);
  EXPECT_EQ(p.ctx.DataBits, c.data_bits);
  EXPECT_EQ(p.ctx.GraphicsMode, c.graphics);
  EXPECT_EQ(p.ctx.MinutesAllowed, c.minutes);
  EXPECT_EQ(p.ctx.CallerName, c.caller);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorSysRead,
    testing::Values(
        LineCase{"Local", {}, 1, 0, 8, 1, 60, "JANE DOE"},
        // COM0 is local before lines 2 and 5 are looked at.
        LineCase{"Com0StaysLocalWithLocked", {{2, "38400"}, {5, "Y"}}, 1, 0, 8, 1, 60, "JANE DOE"},
        LineCase{"LockedGives19200", {{1, "COM2:"}, {2, "2400"}, {5, "Y"}}, 19200, 2, 8, 1, 60, "JANE DOE"},
        LineCase{"SpeedFromLine2", {{1, "COM1:"}, {2, "38400"}, {5, "38400"}}, 38400, 1, 8, 1, 60, "JANE DOE"},
        LineCase{"PortWithoutColon", {{1, "COM1"}, {2, "9600"}}, 9600, 1, 8, 1, 60, "JANE DOE"},
        LineCase{"SevenDataBitsPlainText", {{3, "7"}, {20, "NG"}}, 1, 0, 7, 0, 60, "JANE DOE"},
        LineCase{"MinutesWithoutANumberReadAsZero", {{19, "X"}}, 1, 0, 8, 1, 0, "JANE DOE"},
        LineCase{"ItemsAroundBlanks", {{19, "  45  "}, {20, "GR "}}, 1, 0, 8, 1, 45, "JANE DOE"},
        LineCase{"QuotedName", {{10, "\"DOE, JANE\""}}, 1, 0, 8, 1, 60, "DOE, JANE"},
        // A comma ends the name; every later value stays on its own line.
        LineCase{"CommaEndsTheName", {{10, "DOE, JANE"}}, 1, 0, 8, 1, 60, "DOE"},
        // An empty line is an empty value, not a line to skip.
        LineCase{"EmptyLinesKeepTheirPlace", {{12, ""}, {13, ""}, {14, ""}}, 1, 0, 8, 1, 60, "JANE DOE"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DoorSysRead, FlagsAsNumbersOrLetters) {
  struct Case {
    const char* line;
    float flag;
  };
  for (const Case& c : {Case{"-1", -1}, Case{"0", 0}, Case{"Y", -1}, Case{"N", 0}, Case{"y ", -1}, Case{"n", 0}}) {
    auto p = Parse(kDoorSys, CrLf(With(With(With(kLocal, 4, "3"), 8, c.line), 9, c.line)));
    EXPECT_EQ(p.ctx.NodeNumber, 3);
    EXPECT_EQ(p.ctx.PageBellOn, c.flag) << c.line;
    EXPECT_EQ(p.ctx.CallerAlarmOn, c.flag) << c.line;
  }
}

TEST(DoorSysRead, SamplesOfRealBoards) {
  auto modern = Parse(kDoorSys, Fixture("DOOR-52-CRLF.SYS"));
  ASSERT_EQ(modern.fault, "");
  EXPECT_EQ(modern.ctx.ConnectSpeed, 38400);
  EXPECT_EQ(modern.ctx.ComPortNumber, 1);
  EXPECT_EQ(modern.ctx.NodeNumber, 2);
  EXPECT_EQ(modern.ctx.CallerName, "WENDY CARTER");
  EXPECT_EQ(modern.ctx.MinutesAllowed, 45);  // line 14 is empty
  EXPECT_EQ(modern.ctx.GraphicsMode, 1);

  auto linux_board = Parse(kDoorSys, Fixture("DOOR-31-LF.SYS"));
  ASSERT_EQ(linux_board.fault, "");
  EXPECT_EQ(linux_board.ctx.ConnectSpeed, 19200);
  EXPECT_EQ(linux_board.ctx.ComPortNumber, 2);  // COM2 without its colon
  EXPECT_EQ(linux_board.ctx.CallerName, "RAFAEL ORTIZ");
  EXPECT_EQ(linux_board.ctx.MinutesAllowed, 998);  // lines 12 and 13 are empty
  EXPECT_EQ(linux_board.ctx.GraphicsMode, 1);
}

TEST(DoorSysRead, FewerThanThirtyLinesNamesTheFirstMissing) {
  std::vector<std::string> short_file(kLocal.begin(), kLocal.begin() + 18);
  EXPECT_EQ(Parse(kDoorSys, CrLf(short_file)).fault, "is too short: line 19 of 30 is missing");
  EXPECT_EQ(Parse(kDoorSys, "").fault, "is too short: line 1 of 30 is missing");
  // An empty last line still counts as a line.
  EXPECT_EQ(Parse(kDoorSys, CrLf(std::vector<std::string>(kLocal.begin(), kLocal.end() - 1)) + "\r\n").fault, "");
}

TEST(DoorSysWrite, LinesTheDoorDidNotChangeComeBackByteForByte) {
  // kLocal as a board writes it, and with values in other widths and forms
  // than the thirty fields: a page length of 24 on line 21, a record number
  // of 123456 on line 26, a list on line 23, a number too big for 16 bits.
  for (const std::vector<std::string>& lines :
       {kLocal, With(With(With(With(kLocal, 21, "24"), 26, "123456"), 23, "1,2,3"), 15, "99999"),
        With(With(With(kLocal, 8, "Y"), 9, "N"), 19, " 60 ")}) {
    auto p = Parse(kDoorSys, CrLf(lines));
    EXPECT_EQ(WriteBack(kDoorSys, p, CrLf(lines), 60), CrLf(lines));
  }
}

TEST(DoorSysWrite, ChangedValuesKeepTheFormOfTheirLines) {
  struct Case {
    std::string read;     // lines 8, 9, 18 and 19 as the board wrote them
    std::string flag;     // lines 8 and 9 after the sysop switched both
    std::string seconds;  // line 18 with 17 minutes left
    std::string minutes;  // line 19
  };
  for (const Case& c : {Case{"0", "-1", "1020", "17"}, Case{" 0 ", " -1 ", " 1020 ", " 17 "},
                        Case{"N", "Y", "1020", "17"}, Case{"n ", "y ", "1020", "17"}}) {
    std::vector<std::string> lines = kLocal;
    for (int number : {8, 9}) lines = With(lines, number, c.read);
    lines = With(With(lines, 18, c.read == " 0 " ? " 3600 " : "3600"), 19, c.read == " 0 " ? " 60 " : "60");
    auto p = Parse(kDoorSys, CrLf(lines));
    EXPECT_EQ(p.ctx.PageBellOn, 0) << c.read;
    p.ctx.PageBellOn = -1;
    p.ctx.CallerAlarmOn = -1;
    std::vector<std::string> expected = With(With(With(With(lines, 8, c.flag), 9, c.flag), 18, c.seconds), 19, c.minutes);
    EXPECT_EQ(WriteBack(kDoorSys, p, CrLf(lines), 17), CrLf(expected)) << c.read;
  }
  // A line that held no number gets the door's own form.
  auto bytes = CrLf(With(kLocal, 19, ""));
  auto p = Parse(kDoorSys, bytes);
  EXPECT_EQ(SplitLines(WriteBack(kDoorSys, p, bytes, 17))[18], " 17 ");
}

TEST(DoorSysWrite, TheNameTheDoorHolds) {
  auto p = Parse(kDoorSys, CrLf(With(kLocal, 10, "\"JANE DOE\"")));
  EXPECT_EQ(SplitLines(WriteBack(kDoorSys, p, CrLf(kLocal), 60))[9], "\"JANE DOE\"");
  p.ctx.CallerName = "JANE Q DOE";
  EXPECT_EQ(SplitLines(WriteBack(kDoorSys, p, CrLf(kLocal), 60))[9], "JANE Q DOE");
}

TEST(DoorSysWrite, GraphicsLineAlwaysWritten) {
  struct Case {
    std::string data_bits;
    float graphics;
    std::string line20;
  };
  for (const Case& c : {Case{"8", 1, "GR"}, Case{"7", 0, "7E"}, Case{"8", 0, "NG"}, Case{"N", 0, "NG"}}) {
    auto bytes = CrLf(With(kLocal, 3, c.data_bits));
    auto p = Parse(kDoorSys, bytes);
    p.ctx.GraphicsMode = c.graphics;
    auto lines = SplitLines(WriteBack(kDoorSys, p, bytes, 60));
    ASSERT_EQ(lines.size(), 30u) << c.data_bits;
    EXPECT_EQ(lines[19], c.line20) << c.data_bits;
  }
}

TEST(DoorSysWrite, TheFileAtExitGivesLinesOneToFive) {
  auto p = Parse(kDoorSys, CrLf(kLocal));
  auto at_exit = CrLf(With(With(With(kLocal, 1, "COM2"), 2, "2400"), 3, "7"));
  p.ctx.GraphicsMode = 0;
  auto lines = SplitLines(WriteBack(kDoorSys, p, at_exit, 60));
  EXPECT_EQ(lines[0], "COM2");
  EXPECT_EQ(lines[1], "2400");
  EXPECT_EQ(lines[2], "7");
  EXPECT_EQ(lines[19], "7E");
  EXPECT_EQ(p.ctx.DataBits, 7);

  std::string fault;
  EXPECT_FALSE(door::FormatDropFile(kDoorSys, CrLf({"COM1:", "2400"}), p.ctx, p.kept, 60, fault));
  EXPECT_EQ(fault, "is too short: line 3 of 5 is missing");
}

// The samples of real boards, read and written back with the time they
// came with, come back as they were, whatever their line ends.
TEST(DoorSysRoundTrip, SamplesComeBackAsTheyWere) {
  for (const auto& [name, minutes] : {std::pair{"DOOR-52-CRLF.SYS", 45}, std::pair{"DOOR-31-LF.SYS", 998}}) {
    std::string original = Fixture(name);
    auto p = Parse(kDoorSys, original);
    ASSERT_EQ(p.fault, "") << name;
    EXPECT_EQ(WriteBack(kDoorSys, p, original, static_cast<float>(minutes)), original) << name;
  }
}

// A bare CR inside a line is part of that line, whatever the file's line
// ends: the minutes come from line 19, and the write-back changes lines 18
// and 19 alone, the CR and the password where they stood.
TEST(DoorSysRoundTrip, ABareCrInsideALineMovesNoOtherLine) {
  const std::vector<std::string> lines = With(With(kLocal, 10, "JANE\rDOE"), 11, "Springfield\r, IL");
  const std::vector<std::string> expected = With(With(lines, 18, "1020"), 19, "17");
  for (bool crlf : {true, false}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    const std::string bytes = crlf ? CrLf(lines) : Lf(lines);
    auto p = Parse(kDoorSys, bytes);
    ASSERT_EQ(p.fault, "");
    EXPECT_EQ(p.ctx.CallerName, "JANE\rDOE");
    EXPECT_EQ(p.ctx.MinutesAllowed, 60);
    EXPECT_EQ(WriteBack(kDoorSys, p, bytes, 60), bytes);
    EXPECT_EQ(WriteBack(kDoorSys, p, bytes, 17), crlf ? CrLf(expected) : Lf(expected));
  }
}

// With the time changed and the page bell switched, only lines 8, 18 and 19 change.
TEST(DoorSysRoundTrip, FiftyTwoLinesWithTheDoorsChanges) {
  std::string original = Fixture("DOOR-52-CRLF.SYS");
  auto p = Parse(kDoorSys, original);
  EXPECT_EQ(p.ctx.PageBellOn, -1);
  p.ctx.PageBellOn = 0;
  std::vector<std::string> expected = With(With(With(SplitLines(original), 8, "N"), 18, "600"), 19, "10");
  EXPECT_EQ(WriteBack(kDoorSys, p, original, 10), CrLf(expected));
}

}  // namespace
