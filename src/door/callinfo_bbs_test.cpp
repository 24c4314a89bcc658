// CALLINFO.BBS of Wildcat: the reader's rules, the 28 lines written back
// and the board's lines after them, and Wildcat 2's 36-line file.

#include <gtest/gtest.h>

#include "door/drop_file.h"
#include "drop_files.h"

namespace {

using testing_support::CrLf;
using testing_support::Fixture;
using testing_support::Parse;
using testing_support::SplitLines;
using testing_support::With;
using testing_support::WriteBack;

const door::DropFileKind& kCallInfo = testing_support::KindOf("WILDCAT");

/// A local caller's CALLINFO.BBS.
const std::vector<std::string> kLocal = {
    "JOHN SMITH", "3", "Springfield, IL", "10", "45", "COLOR", "pass", "12", "7", "12:00", "12:00",
    "1", "0", "0", "0", "1000", "217 555-0100", "11/29/26 20:00", "NOVICE", "Z", "11/29/26", "12", "24",
    "100", "0", "0", "8", "LOCAL", "COM1"};

std::vector<std::string> Remote(std::vector<std::string> lines) { return With(std::move(lines), 28, "REMOTE"); }

TEST(CallInfoRead, SpeedCodes) {
  struct Case {
    std::string code;
    int32_t speed;
  };
  // Any other code leaves the speed at 0, which the port opening refuses.
  for (const Case& c : {Case{"0", 2400}, Case{"1", 300}, Case{"2", 1200}, Case{"3", 9600}, Case{"7", 0}}) {
    // Left LOCAL, each case would read as speed 1 whatever its code.
    auto p = Parse(kCallInfo, CrLf(With(Remote(kLocal), 2, c.code)));
    EXPECT_EQ(p.ctx.ConnectSpeed, c.speed) << c.code;
  }
}

TEST(CallInfoRead, LocalOverridesThePort) {
  // The port line is read as 2 first; the LOCAL rule works on the values already read and takes it
  // back to 0.
  auto local = Parse(kCallInfo, CrLf(With(kLocal, 29, "COM2")));
  EXPECT_EQ(local.ctx.ConnectSpeed, 1);
  EXPECT_EQ(local.ctx.ComPortNumber, 0);

  auto remote = Parse(kCallInfo, CrLf(With(Remote(kLocal), 29, "COM2")));
  EXPECT_EQ(remote.ctx.ConnectSpeed, 9600);
  EXPECT_EQ(remote.ctx.ComPortNumber, 2);
}

TEST(CallInfoRead, CallerLineFormatAndTime) {
  // COLOR and 7 are the only texts these two lines test for. This parse takes the other graphics
  // branch and the 7; the unchanged sample below covers COLOR and 8.
  auto p = Parse(kCallInfo, CrLf(With(With(kLocal, 6, "MONO"), 27, "7")));
  ASSERT_EQ(p.fault, "");
  EXPECT_EQ(p.ctx.CallerName, "JOHN SMITH");
  EXPECT_EQ(p.ctx.MinutesAllowed, 45);
  EXPECT_EQ(p.ctx.GraphicsMode, 0);
  EXPECT_EQ(p.ctx.DataBits, 7);
  EXPECT_EQ(Parse(kCallInfo, CrLf(kLocal)).ctx.GraphicsMode, 1);
  EXPECT_EQ(Parse(kCallInfo, CrLf(kLocal)).ctx.DataBits, 8);
}

TEST(CallInfoRead, WildcatTwoSample) {
  auto p = Parse(kCallInfo, Fixture("CALLINFO-36.BBS"));
  ASSERT_EQ(p.fault, "");
  EXPECT_EQ(p.ctx.CallerName, "OLGA PETROVA");
  EXPECT_EQ(p.ctx.ConnectSpeed, 2400);
  EXPECT_EQ(p.ctx.ComPortNumber, 2);  // line 12's "1,2" moves nothing
  EXPECT_EQ(p.ctx.MinutesAllowed, 60);
  EXPECT_EQ(p.ctx.GraphicsMode, 1);
  EXPECT_EQ(p.ctx.DataBits, 8);
}

TEST(CallInfoRead, FewerThan29Lines) {
  // Dropping the port line leaves 28 lines. The reader needs the 29th, which is why the write-back
  // has to carry that line over too.
  std::vector<std::string> lines(kLocal.begin(), kLocal.end() - 1);
  EXPECT_EQ(Parse(kCallInfo, CrLf(lines)).fault, "is too short: line 29 of 29 is missing");
}

TEST(CallInfoWrite, TwentyEightLinesThenThePortAsItWas) {
  auto bytes = CrLf(kLocal);
  auto p = Parse(kCallInfo, bytes);
  EXPECT_EQ(WriteBack(kCallInfo, p, bytes, 30),
            CrLf({"JOHN SMITH", " 3 ", "Springfield, IL         ", " 10 ", " 30 ", "COLOR", "pass        ", " 12 ",
                  " 7 ", "12:00", "12:00", "1" + std::string(49, ' '), " 0 ", " 0 ", " 0 ", " 1000 ", "217 555-0100 ",
                  "11/29/26 20:00      ", "NOVICE", "Z    ", "11/29/26  ", " 12 ", " 24 ", " 100 ", " 0 ", " 0 ", " 8",
                  "LOCAL", "COM1"}));
}

TEST(CallInfoWrite, LevelGraphicsAndLineFromTheDoor) {
  auto bytes = CrLf(With(With(Remote(kLocal), 19, "EXPERT"), 27, "7"));
  auto p = Parse(kCallInfo, bytes);
  p.ctx.GraphicsMode = 0;
  auto lines = SplitLines(WriteBack(kCallInfo, p, bytes, 30));
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[5], "MONO");
  EXPECT_EQ(lines[18], "EXPERT");
  EXPECT_EQ(lines[26], " 7");
  EXPECT_EQ(lines[27], "REMOTE");
  p.ctx.ConnectSpeed = 1;  // as after a carrier loss
  EXPECT_EQ(SplitLines(WriteBack(kCallInfo, p, bytes, 30))[27], "LOCAL");
}

// The board's lines after the 28th stay, and the file the door wrote is one
// the door starts on again.
TEST(CallInfoRoundTrip, WildcatTwoSampleKeepsItsLinesAndReadsAgain) {
  std::string original = Fixture("CALLINFO-36.BBS");
  std::vector<std::string> lines = SplitLines(original);
  ASSERT_EQ(lines.size(), 36u);
  auto p = Parse(kCallInfo, original);
  std::vector<std::string> expected = lines;
  const std::vector<std::pair<int, std::string>> changed = {
      {2, " 0 "}, {3, "Riga, LV                "}, {4, " 20 "}, {5, " 60 "}, {7, "secret      "}, {8, " 17 "},
      {9, " 5 "}, {11, "21:10"}, {12, "1,2" + std::string(47, ' ')}, {13, " 0 "}, {14, " 20 "}, {15, " 0 "},
      {16, " 500 "}, {17, "555-0110     "}, {18, "11/30/26 21:10      "}, {20, "Z    "}, {21, "11/29/26  "},
      {22, " 9 "}, {23, " 23 "}, {24, " 1200 "}, {25, " 3 "}, {26, " 14 "}, {27, " 8"}};
  for (const auto& [number, text] : changed) expected = With(expected, number, text);
  const std::string written = WriteBack(kCallInfo, p, original, 60);
  EXPECT_EQ(written, CrLf(expected));

  auto again = Parse(kCallInfo, written);
  ASSERT_EQ(again.fault, "");
  EXPECT_EQ(again.ctx.CallerName, "OLGA PETROVA");
  EXPECT_EQ(again.ctx.ConnectSpeed, 2400);
  EXPECT_EQ(again.ctx.ComPortNumber, 2);
  // A second write must give the same bytes: padding and spaces may not grow each time the door
  // runs on its own output.
  EXPECT_EQ(WriteBack(kCallInfo, again, written, 60), written);
}

}  // namespace
