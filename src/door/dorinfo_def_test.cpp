// DORINFO1.DEF: the line format on line 5, the caller, the 12 lines written
// back and the lines other boards add.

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

const door::DropFileKind& kDorInfo = testing_support::KindOf("RBBS");

// Line n of the file is element n - 1 here, while With counts from 1: With(kRemote, 4, ...)
// replaces "COM1".
const std::vector<std::string> kRemote = {"TEST BBS", "SAM", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN",
                                          "SMITH", "SPRINGFIELD, IL", "1", "10", "45"};

struct LineFiveCase {
  const char* name;
  std::string port;
  std::string line5;
  int32_t speed;
  float port_number;
  float data_bits;
};

class DorInfoLine : public testing::TestWithParam<LineFiveCase> {};

TEST_P(DorInfoLine, GivesSpeedPortAndDataBits) {
  const LineFiveCase& c = GetParam();
  auto p = Parse(kDorInfo, CrLf(With(With(kRemote, 4, c.port), 5, c.line5)));
  ASSERT_EQ(p.fault, "");
  EXPECT_EQ(p.ctx.ConnectSpeed, c.speed);
  EXPECT_EQ(p.ctx.ComPortNumber, c.port_number);
  EXPECT_EQ(p.ctx.DataBits, c.data_bits);
}

// In "2400 BAUD,N,8,1" the blank is at index 4, so the data bits are at 12. In "38400
// BAUD-R,N,8,1" the blank is at 5 and index 13 holds "N", which is neither 7 nor 8, so the value
// after the second comma is taken: 8. "19200" has neither blank nor comma, so the 8 is the value
// the context held beforehand.
INSTANTIATE_TEST_SUITE_P(
    Cases, DorInfoLine,
    testing::Values(LineFiveCase{"Remote", "COM1", "2400 BAUD,N,8,1", 2400, 1, 8},
                    LineFiveCase{"SevenEven", "COM2", "9600 BAUD,E,7,1", 9600, 2, 7},
                    LineFiveCase{"Local", "COM1", "0 BAUD,N,8,1", 1, 0, 8},
                    LineFiveCase{"LocalReliable", "COM0", "0 BAUD-R,N,8,1", 1, 0, 8},
                    LineFiveCase{"ReliableRemote", "COM1", "38400 BAUD-R,N,8,1", 38400, 1, 8},
                    LineFiveCase{"NoBlankIsAllSpeed", "COM2", "19200", 19200, 2, 8}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DorInfoRead, CallerGraphicsAndTime) {
  auto p = Parse(kDorInfo, CrLf(With(kRemote, 10, "2")));
  EXPECT_EQ(p.ctx.CallerName, "JOHN SMITH");
  EXPECT_EQ(p.ctx.GraphicsMode, 2);
  EXPECT_EQ(p.ctx.MinutesAllowed, 45);
  EXPECT_EQ(Parse(kDorInfo, CrLf(std::vector<std::string>(kRemote.begin(), kRemote.end() - 1))).fault,
            "is too short: line 12 of 12 is missing");
}

TEST(DorInfoRead, SampleOfALinuxBoard) {
  auto p = Parse(kDorInfo, Fixture("DORINFO1-13-LF.DEF"));
  ASSERT_EQ(p.fault, "");
  // Speed 1 with port 0 is the form of a local caller.
  EXPECT_EQ(p.ctx.ConnectSpeed, 1);
  EXPECT_EQ(p.ctx.ComPortNumber, 0);
  EXPECT_EQ(p.ctx.CallerName, "MEI LING");
  EXPECT_EQ(p.ctx.GraphicsMode, 1);
  EXPECT_EQ(p.ctx.MinutesAllowed, 75);
}

TEST(DorInfoWrite, TwelveLinesWithTheMinutesLeft) {
  auto bytes = CrLf(With(kRemote, 9, "A TOWN WITH A VERY LONG NAME, IL"));
  auto p = Parse(kDorInfo, bytes);
  EXPECT_EQ(WriteBack(kDorInfo, p, bytes, 17),
            CrLf({"TEST BBS", "SAM", "SYSOP", "COM1", "2400 BAUD,N,8,1", " 0 ", "JOHN", "SMITH",
                  "A TOWN WITH A VERY LONG ", " 1 ", " 10 ", " 17 "}));
}

TEST(DorInfoRoundTrip, ThirteenLinesWithBareLineFeeds) {
  std::string original = Fixture("DORINFO1-13-LF.DEF");
  std::vector<std::string> lines = SplitLines(original);
  // The count must hold before begin() + 12 is used below.
  ASSERT_EQ(lines.size(), 13u);
  auto p = Parse(kDorInfo, original);
  std::vector<std::string> expected(lines.begin(), lines.begin() + 12);
  // These lines change although the door changed nothing: the numbers gain their blanks, and the
  // 12 characters of "SAN JOSE, CA" are filled up to 24.
  for (const auto& [number, text] : std::vector<std::pair<int, std::string>>{
           {6, " 0 "}, {9, "SAN JOSE, CA            "}, {10, " 1 "}, {11, " 50 "}, {12, " 75 "}})
    expected = With(expected, number, text);
  // The 13th line follows the twelve as it came, without added blanks, and the bare line feeds are
  // kept.
  EXPECT_EQ(WriteBack(kDorInfo, p, original, 75), Lf(expected) + Lf({"-1"}));
}

}  // namespace
