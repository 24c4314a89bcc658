// The built door for callers with screen readers and for a sysop's own
// screens and words: whole visits over a socket on the fast clock.

#include <gtest/gtest.h>

#include <string>

#include "built_door.h"
#include "door/terminal/plain_lines.h"

namespace {

using testing_support::Board;
using testing_support::Call;
using testing_support::DoorOptions;
using testing_support::LineKind;

TEST(ReachOnTheHost, AScreenReadersVisitHoldsNoEscapeAndNoDrawingCharacter) {
  struct Case {
    const char* name;
    DoorOptions options;
  };
  DoorOptions by_option, by_variable;
  by_option.args = {"DOORCONF.CFG", "--screen-reader"};
  by_variable.env = {{"LORVO_SCREEN_READER", "1"}};
  // The command-line option and the environment variable must each switch the mode on alone, so
  // each case sets just one of them.
  for (const Case& c : {Case{"--screen-reader", by_option}, Case{"LORVO_SCREEN_READER=1", by_variable}}) {
    SCOPED_TRACE(c.name);
    // A fresh board per case, so the player file checked at the end cannot be left over from the
    // case before.
    Board board;
    Call call(board, LineKind::kSocket, 0, c.options);
    ASSERT_TRUE(call.caller && call.door);
    testing_support::PlayToTheEnd(*call.caller, true);
    ASSERT_TRUE(call.door->WaitExitReading(*call.caller, 10)) << call.door->Stderr();
    EXPECT_EQ(call.door->status(), 0);
    const std::string& got = call.caller->seen();
    EXPECT_NE(got.find("?\r\n\r\n1) Right "), std::string::npos) << got;
    EXPECT_NE(got.find("\r\n2) Wrong\r\n3) Wrong\r\n4) Wrong\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("\r\nWIN!\r\n"), std::string::npos) << got;
    // Scans the whole transcript, not just the question. The cast keeps bytes from 0x80 up
    // positive where char is signed.
    for (char byte : got) {
      ASSERT_NE(byte, '\x1B') << got;
      ASSERT_FALSE(door::IsDrawingCharacter(static_cast<unsigned char>(byte))) << got;
    }
    EXPECT_NE(board.Read(testing_support::kPlayerFile), "");
  }
}

TEST(ReachOnTheHost, TheSysopsScreensAndWordsAndTheNotesOnABrokenText) {
  Board board;
  // The closing 0x1A is the DOS end-of-file character, which ANSI screen files often carry.
  board.Write("TITLE.ANS", "\x1B[2J\x1B[1;33mWillkommen, @NAME@, bei @BBS@!\x1B[0m\r\n\x1A");
  // Saved as UTF-8, while the caller is expected to get CP437: ü goes in as two bytes and must
  // arrive as the single byte 0x81. The fifth line uses a marker its text does not take, which the
  // log check on LORVO.LNG:5 relies on.
  board.Write("LORVO.LNG",
              "prompt.start = Drücke Enter, um zu spielen!\n"
              "question.prompt = Deine Wahl, oder <5> zurück zu @BBS@:\n"
              "prompt.exit = Drücke Enter zum Verlassen!\n"
              "exit.thanks = Danke fürs Spielen\n"
              "title.howdy = Hallo @SOMEONE@\n");
  DoorOptions options;
  options.args = {"DOORCONF.CFG", "--log", board.Path("sysop.log")};
  Call call(board, LineKind::kSocket, 0, options);
  ASSERT_TRUE(call.caller && call.door);
  testing_support::Caller& c = *call.caller;
  ASSERT_TRUE(c.WaitFor("\x1B[0m\x1B[2J\x1B[1;33mWillkommen, JANE CALLER, bei TEST BBS!\x1B[0m\r\n"));
  // The literal is split because a hex escape takes in all hex digits that follow, and the c of
  // "cke" is one.
  ASSERT_TRUE(
      c.WaitFor("Dr\x81"
                "cke Enter, um zu spielen!"));
  ASSERT_TRUE(c.Send("\r"));
  // The space after the colon is not in the LORVO.LNG line; the door has to supply it.
  ASSERT_TRUE(
      c.WaitFor("zur\x81"
                "ck zu TEST BBS: "));
  ASSERT_TRUE(c.Send("1\r"));
  ASSERT_TRUE(
      c.WaitFor("zur\x81"
                "ck zu TEST BBS: "));
  ASSERT_TRUE(c.Send("5\r"));
  ASSERT_TRUE(
      c.WaitFor("Dr\x81"
                "cke Enter zum Verlassen!"));
  ASSERT_TRUE(c.Send("\r"));
  ASSERT_TRUE(c.WaitFor("Danke f\x81rs Spielen\r\n"));
  ASSERT_TRUE(call.door->WaitExitReading(c, 10)) << call.door->Stderr();
  EXPECT_EQ(call.door->status(), 0);
  // The sysop's title must replace the built-in one, not merely come before it.
  EXPECT_EQ(c.seen().find("PRESENTS THE LORVO TRIVIA GAME"), std::string::npos);
  const std::string log = board.Read("sysop.log");
  EXPECT_NE(log.find("LORVO.LNG:5: title.howdy: @SOMEONE@ is none of its markers (it takes @NAME@); the built-in "
                     "text is shown"),
            std::string::npos)
      << log;
  // The file sets only a few texts, and the log must also mention those it leaves out.
  EXPECT_NE(log.find("LORVO.LNG: no text for "), std::string::npos) << log;
}

}  // namespace
