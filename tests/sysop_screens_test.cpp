// A sysop's own screens: TITLE, INSTRUCT and CLOSING as ANSI art or plain
// text in the door's folder, in place of the built-in screens, in whole
// visits whose other bytes stay as the door always sent them.

#include "game/sysop_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/terminal/plain_lines.h"
#include "harness.h"
#include "pc/little_endian.h"
#include "pc/sauce.h"
#include "whole_visit.h"

namespace {

using testing_support::ReadFile;
using testing_support::SourcePath;
using testing_support::TestBbs;
using whole_visit::kVisits;
using whole_visit::PlayVisit;

const std::string kClear = "\x1B[2J\x1B[H";

/// A SAUCE record for 80-column ANSI art, after its Ctrl-Z and a comment line.
std::string SauceTail() {
  std::string record = "SAUCE00" + std::string("Lorvo's own title") + std::string(18, ' ');
  record.resize(pc::kSauceLength, ' ');
  record[94] = 1;
  record[95] = 1;
  pc::PutLittleEndian<uint16_t>(record, 96, 80);
  pc::PutLittleEndian<uint16_t>(record, 98, 6);
  record[104] = 1;
  record[105] = 0;
  return "\x1A"
         "COMNT" +
         std::string("Drawn for the tests, by hand.") + std::string(35, ' ') + record;
}

/// A small title of ANSI art: a box in yellow on blue, the BBS's name in it,
/// the caller greeted further down in green; a SAUCE record at its end.
std::string TitleArt() {
  return "\x1B[2J\x1B[1;1H\x1B[0;1;33;44m\xC9" + std::string(30, '\xCD') + "\xBB\r\n\xBA  WELCOME TO @BBS@" +
         std::string(10, ' ') + "\xBA\r\n\xC8" + std::string(30, '\xCD') +
         "\xBC\x1B[0m\x1B[5;20H\x1B[1;32mHello, @NAME@!" + "\x1B[0m\r\n" + SauceTail();
}

/// The title as it reaches an ANSI caller: after a reset, without its record, the names filled in.
std::string TitleSent() {
  return "\x1B[0m\x1B[2J\x1B[1;1H\x1B[0;1;33;44m\xC9" + std::string(30, '\xCD') + "\xBB\r\n\xBA  WELCOME TO TEST BBS" +
         std::string(10, ' ') + "\xBA\r\n\xC8" + std::string(30, '\xCD') +
         "\xBC\x1B[0m\x1B[5;20H\x1B[1;32mHello, JANE CALLER!\x1B[0m\r\n";
}

std::string Fixture(const whole_visit::VisitScript& script) {
  return ReadFile(SourcePath(std::string("tests/fixtures/visits/") + script.name + ".bytes"));
}

/// The bytes with the screen that follows the `n`-th clear (from 1) up to the next clear replaced.
std::string WithScreen(const std::string& bytes, int n, const std::string& screen) {
  size_t start = 0;
  for (int i = 0; i < n; ++i) start = bytes.find(kClear, start) + kClear.size();
  size_t end = bytes.find(kClear, start);
  return bytes.substr(0, start) + screen + (end == std::string::npos ? "" : bytes.substr(end));
}

whole_visit::Extras Files(std::vector<std::pair<std::string, std::string>> files) {
  return {.files = [files](TestBbs& bbs) {
    for (const auto& [name, bytes] : files) bbs.Write(name, bytes);
  }};
}

TEST(SysopScreens, ScreenTextLeavesTheRecordOutAndFillsTheNamesAsTheBulletinShowsThem) {
  EXPECT_EQ(game::ScreenText("Hi @NAME@ at @BBS@!\r\n" + SauceTail(), "JANE", "MY BBS"), "Hi JANE at MY BBS!\r\n");
  // A name brings no control character, and no marker of its own.
  EXPECT_EQ(game::ScreenText("[@NAME@]", "EVIL\x1B[2J@BBS@", "MY BBS"), "[EVIL?[2J@BBS@]");
}

TEST(SysopScreens, TheTitleArtStandsInPlaceOfTheBuiltInTitle) {
  whole_visit::Played played = PlayVisit(kVisits[0], Files({{"TITLE.ANS", TitleArt()}}));
  ASSERT_EQ(played.status, 0);
  ASSERT_EQ(played.pending, "");
  EXPECT_EQ(played.received, WithScreen(Fixture(kVisits[0]), 1, TitleSent()));
  EXPECT_TRUE(played.faults.empty());
}

TEST(SysopScreens, TheLocalScreenDrawsTheArtItsColoursAndItsCursorMoves) {
  TestBbs bbs;
  bbs.AttachCaller(1);
  bbs.RunDoor([&](door::Door& d) {
    testing_support::PrepareRemoteCall(d);
    d.ClearScreens();
    d.ShowArt(game::ScreenText(TitleArt(), "JANE CALLER", "TEST BBS"));
  });
  const pc::Screen& s = bbs.screen();
  EXPECT_EQ(s.RowTrimmed(1), "\xC9" + std::string(30, '\xCD') + "\xBB");
  EXPECT_EQ(s.RowTrimmed(2), "\xBA  WELCOME TO TEST BBS" + std::string(10, ' ') + "\xBA");
  EXPECT_EQ(s.At(2, 5).fg, 14);
  EXPECT_EQ(s.At(2, 5).bg, 1);
  EXPECT_EQ(s.RowTrimmed(5), std::string(19, ' ') + "Hello, JANE CALLER!");
  EXPECT_EQ(s.At(5, 20).fg, 10);
  EXPECT_EQ(s.Row(), 6);
  EXPECT_EQ(s.Column(), 1);
  EXPECT_NE(s.RowText(24).find("JOHN SMITH"), std::string::npos) << "the status line stays";
}

TEST(SysopScreens, APlainCallerGetsThePlainTwinOrTheBuiltInScreen) {
  const whole_visit::VisitScript& plain = kVisits[1];
  EXPECT_EQ(PlayVisit(plain, Files({{"TITLE.ANS", TitleArt()}})).received, Fixture(plain))
      << "an .ANS alone is for ANSI callers";
  // The plain twin goes out without any sequence it may hold.
  const std::string twin = "\x1B[1mWELCOME TO @BBS@, @NAME@!\r\n" + SauceTail();
  whole_visit::Played played = PlayVisit(plain, Files({{"TITLE.ANS", TitleArt()}, {"title.asc", twin}}));
  // In the fixture the title stands between the first clear (25 line ends)
  // and the blank line after the greeting.
  const std::string fixture = Fixture(plain);
  const std::string greeting = "Howdy To JANE CALLER!\r\n\r\n";
  const size_t title_end = fixture.find(greeting) + greeting.size();
  EXPECT_EQ(played.received,
            fixture.substr(0, 50) + "WELCOME TO TEST BBS, JANE CALLER!\r\n" + fixture.substr(title_end));
}

TEST(SysopScreens, AScreenReaderGetsThePlainTwinsPlainLines) {
  const std::string twin = "  \xC9\xCD\xCD\xBB\r\n\x1B[1m  WELCOME TO @BBS@!\r\n\r\n\r\n\r\nHello, @NAME@.\r\n";
  whole_visit::Played played = PlayVisit(kVisits[0], {.files =
                                                          [&](TestBbs& bbs) {
                                                            bbs.Write("TITLE.ANS", TitleArt());
                                                            bbs.Write("TITLE.ASC", twin);
                                                          },
                                                      .door = [](door::Door& d) { d.SetScreenReader(true); }});
  ASSERT_EQ(played.status, 0);
  EXPECT_EQ(played.received.rfind("WELCOME TO TEST BBS!\r\n\r\nHello, JANE CALLER.\r\n\r\nLorvo Trivia Welcomes", 0),
            0u)
      << played.received.substr(0, 200);
  EXPECT_EQ(played.received.find('\x1B'), std::string::npos);
}

TEST(SysopScreens, TheInstructionsAndTheClosingStandInPlaceOfTheBuiltInOnes) {
  const std::string instructions = "\x1B[1;36mThe rules of @BBS@: answer, and win.";  // no line end of its own
  const std::string closing = "\x1B[10;30H\x1B[1;34mSee you, @NAME@!\r\n";
  whole_visit::Played played = PlayVisit(kVisits[0], Files({{"INSTRUCT.ANS", instructions}, {"CLOSING.ANS", closing}}));
  ASSERT_EQ(played.status, 0);
  ASSERT_EQ(played.pending, "");
  std::string want = Fixture(kVisits[0]);
  // The third screen is a blank line and the box; then the art, its line ended, then the prompt.
  const size_t box = want.find("\r\n\x1B[0;32m");
  const size_t prompt = want.find("\x1B[0;1;31m                 Press Enter To Start Playing", box);
  want.replace(box, prompt - box, "\x1B[0m\x1B[1;36mThe rules of TEST BBS: answer, and win.\r\n");
  // The last screen: the art, and no ten blank lines nor closing lines.
  const size_t last = want.rfind(kClear) + kClear.size();
  want.replace(last, std::string::npos, "\x1B[0m\x1B[10;30H\x1B[1;34mSee you, JANE CALLER!\r\n");
  EXPECT_EQ(played.received, want);
}

TEST(SysopScreens, AScreenOverTheCapIsPassedOverAndTheSysopTold) {
  whole_visit::Played played =
      PlayVisit(kVisits[0], Files({{"TITLE.ANS", std::string(game::kScreenFileLimit + 1, 'x')}}));
  EXPECT_EQ(played.received, Fixture(kVisits[0]));
  ASSERT_EQ(played.faults.size(), 1u);
  EXPECT_EQ(played.faults[0], "TITLE.ANS: over 64 KB; not shown");
}

}  // namespace
