// DOOR.SYS: the reader's rules, the write-back's lines, and the samples of
// real boards read and written back.

#include <gtest/gtest.h>

#include "door/drop_file.h"
#include "drop_files.h"

namespace {

using door::kDoorSys;
using testing_support::CrLf;
using testing_support::Fixture;
using testing_support::Lf;
using testing_support::Parse;
using testing_support::SplitLines;
using testing_support::With;
using testing_support::WriteBack;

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

TEST(DoorSysRead, FlagsNodeAndFieldsWithoutNumbers) {
  auto p = Parse(kDoorSys, CrLf(With(With(With(kLocal, 4, "3"), 8, "-1"), 9, "Y")));
  EXPECT_EQ(p.ctx.NodeNumber, 3);
  EXPECT_EQ(p.ctx.PageBellOn, -1);
  EXPECT_EQ(p.ctx.CallerAlarmOn, 0);  // Y is no number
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

/// The thirty lines the write-back makes of kLocal with 60 minutes left.
std::vector<std::string> LocalWrittenBack() {
  return {"COM0:", " 0 ", " 8 ", " 1 ", "N", "Y", "N", " 0 ", " 0 ", "JANE DOE",
          "Springfield, IL         ", "217 555-0100 ", "217 555-0101 ", "SECRET      ", " 100 ", " 12 ",
          "11-29-2026          ", " 3600 ", " 60 ", "GR", "2", "N" + std::string(49, ' '), " 1 ", "1         ",
          "12-31-2099", "7    ", "Z", " 0 ", " 0 ", " 1000 "};
}

TEST(DoorSysWrite, ThirtyLinesInTheirForms) {
  auto p = Parse(kDoorSys, CrLf(kLocal));
  EXPECT_EQ(WriteBack(kDoorSys, p, CrLf(kLocal), 60), CrLf(LocalWrittenBack()));
}

TEST(DoorSysWrite, TimeFlagsAndNameFromTheDoor) {
  auto p = Parse(kDoorSys, CrLf(kLocal));
  p.ctx.PageBellOn = -1;
  p.ctx.CallerAlarmOn = -1;
  p.ctx.CallerName = "JANE Q DOE";
  auto lines = SplitLines(WriteBack(kDoorSys, p, CrLf(kLocal), 17));
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[7], "-1 ");
  EXPECT_EQ(lines[8], "-1 ");
  EXPECT_EQ(lines[9], "JANE Q DOE");
  EXPECT_EQ(lines[17], " 1020 ");  // sixty times line 19
  EXPECT_EQ(lines[18], " 17 ");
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

TEST(DoorSysWrite, KeptValuesComeBackAsTheyWere) {
  // Texts where numbers belong stay as read; a 16-bit field keeps a larger value.
  auto bytes = CrLf(With(With(With(With(kLocal, 6, "Y"), 15, "99999"), 23, "1,2,3"), 29, "1.5"));
  auto p = Parse(kDoorSys, bytes);
  auto lines = SplitLines(WriteBack(kDoorSys, p, bytes, 60));
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[5], "Y");
  EXPECT_EQ(lines[14], " 99999 ");
  EXPECT_EQ(lines[22], "1,2,3");
  EXPECT_EQ(lines[28], " 1.5 ");
}

TEST(DoorSysWrite, TheFileAtExitGivesLinesOneToFive) {
  auto p = Parse(kDoorSys, CrLf(kLocal));
  auto at_exit = CrLf(With(With(With(kLocal, 1, "COM2"), 2, "2400"), 3, "7"));
  p.ctx.GraphicsMode = 0;
  auto lines = SplitLines(WriteBack(kDoorSys, p, at_exit, 60));
  EXPECT_EQ(lines[0], "COM2");
  EXPECT_EQ(lines[1], " 2400 ");
  EXPECT_EQ(lines[2], " 7 ");
  EXPECT_EQ(lines[19], "7E");
  EXPECT_EQ(p.ctx.DataBits, 7);

  std::string fault;
  EXPECT_FALSE(door::FormatDropFile(kDoorSys, CrLf({"COM1:", "2400"}), p.ctx, p.kept, 60, fault));
  EXPECT_EQ(fault, "is too short: line 3 of 5 is missing");
}

// Read and written back with nothing changed in the call: only the lines the
// write-back makes or puts into their forms differ; what follows line 30 stays.
TEST(DoorSysRoundTrip, FiftyTwoLineSample) {
  std::string original = Fixture("DOOR-52-CRLF.SYS");
  std::vector<std::string> lines = SplitLines(original);
  ASSERT_EQ(lines.size(), 52u);
  auto p = Parse(kDoorSys, original);
  std::vector<std::string> expected = lines;
  const std::vector<std::pair<int, std::string>> changed = {
      {2, " 38400 "}, {3, " 8 "}, {4, " 2 "}, {8, " 0 "}, {9, " 0 "},  // Y is no flag
      {11, "Portland, OR            "}, {12, "503 555-0142 "}, {13, "503 555-0199 "}, {14, std::string(12, ' ')},
      {15, " 50 "}, {16, " 17 "}, {17, "11-30-26            "}, {18, " 2700 "}, {19, " 45 "},
      {21, "2"}, {22, "N" + std::string(49, ' ')}, {24, "1         "}, {26, "42   "}, {28, " 3 "},
      {29, " 11 "}, {30, " 120 "}};
  for (const auto& [number, text] : changed) expected = With(expected, number, text);
  EXPECT_EQ(WriteBack(kDoorSys, p, original, 45), CrLf(expected));
}

TEST(DoorSysRoundTrip, ThirtyOneLinesWithBareLineFeeds) {
  std::string original = Fixture("DOOR-31-LF.SYS");
  std::vector<std::string> lines = SplitLines(original);
  ASSERT_EQ(lines.size(), 31u);
  auto p = Parse(kDoorSys, original);
  std::vector<std::string> expected(lines.begin(), lines.begin() + 30);
  const std::vector<std::pair<int, std::string>> changed = {
      {2, " 19200 "}, {3, " 8 "}, {4, " 1 "}, {8, " 0 "}, {9, " 0 "}, {11, "Tucson, AZ              "},
      {12, std::string(13, ' ')}, {13, std::string(13, ' ')}, {14, "pw          "}, {15, " 9 "}, {16, " 1 "},
      {17, "08-13-95            "}, {18, " 59880 "}, {19, " 998 "}, {21, "1"}, {22, "N" + std::string(49, ' ')},
      {23, " 1 "}, {24, "1         "}, {26, "1    "}, {28, " 0 "}, {29, " 0 "}, {30, " 0 "}};
  for (const auto& [number, text] : changed) expected = With(expected, number, text);
  // The thirty lines keep the file's bare LF; the line after them stays as it was.
  EXPECT_EQ(WriteBack(kDoorSys, p, original, 998), Lf(expected) + Lf({"99999"}));
}

}  // namespace
