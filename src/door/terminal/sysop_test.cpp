/*
 * Runs a door inside a TestBbs and checks what the sysop's keys and the chat leave behind. Tests
 * that go through AskCaller register their key presses against text on the screen before RunDoor,
 * because AskCaller holds control until an answer is entered or the door ends. The others call a
 * Door method directly and compare context fields. Values needed after the run are copied out
 * inside the lambda, the only place the Door is at hand.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "line_peer.h"
#include "pc/keyboard.h"

namespace door {
namespace {

using pc::ExtendedKey;
using testing_support::PrepareLocalCall;
using testing_support::TestBbs;
namespace scan = pc::scan;

// F8 is not in the table because it ends the door. Each row gets its own TestBbs, so a flag left
// on by one row cannot reach the next.
TEST(SysopKeys, FlagsSwitchBetweenMinusOneAndZero) {
  struct Case {
    char key;
    float page, alarm, next, exit;  // before
    float page_after, alarm_after, next_after, exit_after;
  } cases[] = {
      {scan::kF4, 0, 0, 0, 0, -1, 0, 0, 0},
      {scan::kF4, -1, 0, 0, 0, 0, 0, 0, 0},
      {scan::kF7, 0, -1, 0, 0, 0, 0, 0, 0},
      {scan::kF4, 1, 0, 0, 0, 1, 0, 0, 0},        // another value is left alone
      {scan::kAltX, 0, 0, -1, 0, 0, 0, 0, -1},    // X on clears N
      {scan::kAltX, 0, 0, 0, -1, 0, 0, 0, 0},     // X off
      {scan::kAltN, 0, 0, 0, -1, 0, 0, -1, 0},    // N on clears X
      {scan::kAltX, 0, 0, -1, 5, 0, 0, -1, 5},    // X holds 5: N is not cleared
      {59, 0, 0, 0, 0, 0, 0, 0, 0},               // F1: ignored
  };
  for (const Case& c : cases) {
    TestBbs bbs;
    bbs.RunDoor([&](Door& d) {
      PrepareLocalCall(d);
      DoorContext& ctx = d.ctx();
      ctx.PageBellOn = c.page;
      ctx.CallerAlarmOn = c.alarm;
      ctx.SysopNextFlag = c.next;
      ctx.ExitToDosFlag = c.exit;
      d.HandleSysopKey(ExtendedKey(c.key));
      EXPECT_EQ(ctx.PageBellOn, c.page_after) << int(c.key);
      EXPECT_EQ(ctx.CallerAlarmOn, c.alarm_after) << int(c.key);
      EXPECT_EQ(ctx.SysopNextFlag, c.next_after) << int(c.key);
      EXPECT_EQ(ctx.ExitToDosFlag, c.exit_after) << int(c.key);
    });
  }
}

// Each step waits for the redraw caused by the one before: the first (B) sends a second F4, the
// first () after it sends Alt-X, and only an X on row 25 sends the Enter that lets AskCaller
// return. A switch that left the status line alone would stall the sequence.
TEST(SysopKeys, ASwitchRedrawsTheStatusLineAtOnce) {
  TestBbs bbs;
  bbs.WhenKeys("Answer:", {ExtendedKey(scan::kF4)});
  std::string row_with_b, row_without_b;
  bbs.OnIdle([&] {
    std::string row = bbs.screen().RowText(24).substr(39, 4);
    if (row == "(B) " && row_with_b.empty()) {
      row_with_b = row;
      bbs.Press(ExtendedKey(scan::kF4));
    } else if (!row_with_b.empty() && row == "()  " && row_without_b.empty()) {
      row_without_b = row;
      bbs.Press(ExtendedKey(scan::kAltX));
    } else if (bbs.screen().RowText(25).substr(72, 1) == "X") {
      bbs.Type("\r");
    }
  });
  bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d);
    d.ClearScreens();
    d.AskCaller("Answer: ", 0, 12);
  });
  EXPECT_EQ(row_with_b, "(B) ");
  EXPECT_EQ(row_without_b, "()  ");
  EXPECT_EQ(bbs.screen().At(25, 73).fg, 23);
}

TEST(SysopKeys, F8SendsTheCallerBackWithTheBell) {
  TestBbs bbs;
  bbs.WhenKeys("Answer:", {ExtendedKey(scan::kF8)});
  int status = bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d);
    d.ClearScreens();
    d.AskCaller("Answer: ", 0, 12);
    // Reached only if AskCaller came back; F8 has to leave through EndDoor, from inside the call.
    ADD_FAILURE() << "AskCaller returned";
  });
  EXPECT_EQ(status, 0);
  const pc::Screen& s = bbs.screen();
  // Three line ends after the prompt (ending its row, then two blank rows),
  // then the message in colour 12.
  EXPECT_EQ(s.RowTrimmed(1), "Answer:");
  EXPECT_EQ(s.RowTrimmed(2), "");
  EXPECT_EQ(s.RowTrimmed(3), "");
  EXPECT_EQ(s.RowTrimmed(4), "Sysop requested you return to PCBoard.");
  EXPECT_EQ(s.At(4, 1).fg, 12);
}

// The 4 fills the limit of 1, then F10 saves both and sets the limit to 0, so the longer chat line
// is accepted. Esc brings them back; 5 and 6 find the answer already full, and Enter returns the
// 4.
TEST(Chat, LocalChatThenThePromptAndTheEarlierAnswerAgain) {
  TestBbs bbs(10 * 3600);
  bbs.WhenKeys("Answer: 4", {ExtendedKey(scan::kF10)});
  bbs.When("This is SAM SYSOP. ", "hello there\r");
  bbs.WhenKeys("hello there", {ExtendedKey(scan::kF10), "\x1B"});  // F10 again: ignored
  bbs.When("Sysop ended chat at", "56\r");
  bbs.Type("4");
  float credited = -1;
  std::string answer;
  bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d);
    d.ClearScreens();
    d.AskCaller("Answer: ", 1, 12);
    credited = d.ctx().MinutesCredited;
    answer = d.ctx().CallerAnswer;
  });
  EXPECT_EQ(answer, "4");  // the limit of 1 is back after the chat
  EXPECT_EQ(credited, 0);
  const std::string dump = bbs.screen().Dump();
  EXPECT_TRUE(bbs.Saw("Sysop started chat at 10:00")) << dump;
  EXPECT_TRUE(bbs.Saw("Hello, JOHN SMITH. This is SAM SYSOP. hello there")) << dump;
  EXPECT_TRUE(bbs.Saw("Sysop ended chat at 10:00:")) << dump;
  EXPECT_TRUE(bbs.Saw("Answer: 4")) << dump;
}

// The clock is set to the end of the chat, so only the start is passed in. In the last case 100 -
// 86370 is -86270, and adding 86400 for the midnight gives 130 seconds, or 2 whole minutes.
TEST(Chat, CreditsTheWholeMinutesOfTheChat) {
  struct Case {
    int start, end;
    float minutes;
  } cases[] = {{1000, 1059, 0}, {1000, 1061, 1}, {86400 - 30, 100, 2}};
  for (const Case& c : cases) {
    TestBbs bbs(c.end);
    bbs.RunDoor([&](Door& d) {
      PrepareLocalCall(d);
      float logoff = d.ctx().LogoffMinute;
      d.CreditChatTime(c.start);
      EXPECT_EQ(d.ctx().MinutesCredited, c.minutes) << c.start;
      EXPECT_EQ(d.ctx().LogoffMinute, logoff + c.minutes >= 1440 ? logoff + c.minutes - 1440
                                                                  : logoff + c.minutes);
    });
  }
}

TEST(Chat, ALineWrapsAtColumnEighty) {
  TestBbs bbs;
  bbs.WhenKeys("Answer:", {ExtendedKey(scan::kF10)});
  bbs.When("This is SAM SYSOP. ", std::string(70, 'w'));
  bool checked = false;
  bbs.OnIdle([&] {
    if (!checked && bbs.screen().Contains(std::string(70, 'w'))) {
      checked = true;
      // Esc has to come first: inside the chat, Enter would only begin a new chat line. The flag
      // keeps both from being sent again on later idle calls.
      bbs.Press("\x1B");
      bbs.Type("\r");
    }
  });
  bbs.RunDoor([&](Door& d) {
    PrepareLocalCall(d);
    d.ClearScreens();
    d.AskCaller("Answer: ", 0, 12);
  });
  // The greeting is 38 characters; the line took 41 more (to column 79), and the rest went on a new line.
  EXPECT_TRUE(bbs.Saw("Hello, JOHN SMITH. This is SAM SYSOP. " + std::string(41, 'w')));
  EXPECT_TRUE(bbs.Saw(std::string(29, 'w')));
}

}  // namespace
}  // namespace door

namespace door {
namespace {

TEST(SysopKeys, F8WithACallerOnLineSendsTheMessageAndClosesThePort) {
  testing_support::TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  bbs.WhenKeys("Answer:", {ExtendedKey(scan::kF8)});
  int status = bbs.RunDoor([&](Door& d) {
    testing_support::PrepareRemoteCall(d);
    d.ClearScreens();
    d.AskCaller("Answer: ", 0, 12);
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(caller.received().find("Answer: \x1B[0;1;36m\r\n\r\n\r\n\x1B[0;1;31m"
                                   "Sysop requested you return to PCBoard.\a\r\n"),
            std::string::npos);
  EXPECT_EQ(bbs.machine.uart(1)->ier(), 0);  // PortClose put the UART back as found
}

// StartDoor is used so that the flags come from the sample file. F8 stands last among the keys
// because it ends the door, and the file is read back only after that.
TEST(SysopKeys, SwitchedFlagsAreWrittenBackToPcboardSys) {
  testing_support::TestBbs bbs;
  bbs.Write("DOORCONF.CFG", testing_support::ReadFile(testing_support::SourcePath("examples/pcboard14/DOORCONF.CFG")));
  std::string before = testing_support::ReadFile(testing_support::SourcePath("examples/pcboard14/PCBOARD.SYS"));
  bbs.Write("PCBOARD.SYS", before);
  // The sample has the page bell on and the alarm off: switch both, and set N.
  bbs.WhenKeys("Answer:", {ExtendedKey(scan::kF4), ExtendedKey(scan::kF7), ExtendedKey(scan::kAltN),
                           ExtendedKey(scan::kF8)});
  bbs.RunDoor([&](Door& d) {
    d.StartDoor();
    d.AskCaller("Answer: ", 0, 12);
  });
  std::string after = bbs.Read("PCBOARD.SYS");
  // The flags sit at fixed offsets, so the length must not change. The sample holds an off flag as
  // a space and 0, while the door writes 0 and a space.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(before.substr(4, 4), "-1 0");
  EXPECT_EQ(after.substr(4, 2), "0 ");
  EXPECT_EQ(after.substr(6, 2), "-1");
  EXPECT_EQ(after[8], 'N');
}

}  // namespace
}  // namespace door
