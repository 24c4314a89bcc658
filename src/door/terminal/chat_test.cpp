// Chat between the sysop at the console and a caller on the line.

#include <gtest/gtest.h>

#include "harness.h"
#include "line_peer.h"
#include "pc/keyboard.h"

namespace door {
namespace {

using pc::ExtendedKey;
using testing_support::PrepareRemoteCall;
using testing_support::TestBbs;
namespace scan = pc::scan;

const std::string kPrompt = "Your choice: ";
const std::string kSysopColour = "\x1B[0;1;32m";
const std::string kCallerColour = "\x1B[0;1;36m";

/// Finds the screen cell that shows `text` and returns its foreground colour.
int ColourOf(const pc::Screen& s, const std::string& text) {
  for (int row = 1; row <= 23; ++row) {
    size_t at = s.RowText(row).find(text);
    if (at != std::string::npos) return s.At(row, static_cast<int>(at) + 1).fg;
  }
  return -1;
}

struct ChatRun {
  explicit ChatRun(double start = 10 * 3600.0) : bbs(start) { bbs.AttachCaller(1); }
  /// Asks with a length limit of 1 and records what the call left behind.
  int Ask() {
    return bbs.RunDoor([&](Door& d) {
      PrepareRemoteCall(d);
      d.ClearScreens();
      d.AskCaller(kPrompt, 1, 13);
      answer = d.ctx().CallerAnswer;
      credited = d.ctx().MinutesCredited;
    });
  }
  TestBbs bbs;
  std::string answer = "<none>";
  float credited = -1;
};

TEST(ChatWithCaller, BothSidesTypeEachInItsColourOnBothScreens) {
  ChatRun run;
  host::LinePeer& caller = run.bbs.caller();
  caller.WhenReceived(kPrompt, "3");  // an answer begun before the chat
  run.bbs.WhenKeys(kPrompt + "3", {ExtendedKey(scan::kF10)});
  run.bbs.When("This is SAM SYSOP. ", "QQ");
  caller.WhenReceived("Q", "zz\x1B[2J!\r");  // the caller's ESC is an ordinary character
  run.bbs.WhenKeys("zz", {"\x1B"});
  run.bbs.When("Sysop ended chat at", "\r");

  EXPECT_EQ(run.Ask(), 0) << run.bbs.PendingSteps() << run.bbs.screen().Dump();
  EXPECT_EQ(run.answer, "3");  // the answer from before the chat, its limit of 1 back in force
  const pc::Screen& s = run.bbs.screen();
  EXPECT_TRUE(run.bbs.Saw("Hello, JOHN SMITH. This is SAM SYSOP. QQzz\x1B[2J!")) << s.Dump();
  EXPECT_EQ(ColourOf(s, "QQ"), 10);
  EXPECT_EQ(ColourOf(s, "zz"), 11);

  const std::string& got = caller.received();
  EXPECT_NE(got.find(kSysopColour + "Q" + kSysopColour + "Q"), std::string::npos);
  EXPECT_NE(got.find(kCallerColour + "z" + kCallerColour + "z" + kCallerColour + "\x1B"), std::string::npos);
  // After the chat: the end message with seconds, then the prompt and the old answer in colour 11.
  size_t end = got.find("Sysop ended chat at 10:00:");
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(got.find(kPrompt + "\x1B[0;1;36m3", end), std::string::npos);
}

TEST(ChatWithCaller, CreditsTheWholeMinutesAcrossMidnight) {
  ChatRun run(23 * 3600 + 59 * 60 + 30);
  run.bbs.WhenKeys(kPrompt, {ExtendedKey(scan::kF10)});
  bool ended = false;
  run.bbs.OnIdle([&] {
    // Keep the call alive with a key now and then, and end the chat at 00:01:40.
    int now = run.bbs.clock.WholeSeconds();
    if (!ended && now == 100 && run.bbs.screen().Contains("This is SAM SYSOP.")) {
      ended = true;
      run.bbs.Press("\x1B");
      run.bbs.Type("2\r");
    } else if (!ended && now % 60 == 0 && run.bbs.keyboard_idle()) {
      run.bbs.Type("k");
    }
  });
  EXPECT_EQ(run.Ask(), 0) << run.bbs.PendingSteps();
  EXPECT_EQ(run.credited, 2);
  EXPECT_EQ(run.answer, "2");
}

TEST(ChatWithCaller, InactivityCountsTypedCharactersButNotTheChatsStart) {
  ChatRun run(12 * 3600);
  int expired_at = -1;
  bool started = false, typed = false;
  run.bbs.OnIdle([&] {
    int now = run.bbs.clock.WholeSeconds();
    if (!started && now >= 12 * 3600 + 100) {  // the chat starts 100 s into the wait
      started = true;
      run.bbs.Press(ExtendedKey(scan::kF10));
    }
    if (!typed && now >= 12 * 3600 + 250) {  // the caller types during the chat
      typed = true;
      run.bbs.caller().Type("x");
    }
    if (expired_at < 0 && run.bbs.screen().Contains("keyboard time has expired")) expired_at = now;
  });
  run.Ask();
  EXPECT_EQ(expired_at, 12 * 3600 + 250 + 300) << run.bbs.screen().Dump();
  EXPECT_EQ(run.bbs.door().ctx().MinutesCredited, 0);  // the chat never ended: no minutes back
}

TEST(ChatWithCaller, CarrierLossInAChatEndsTheCallWithoutCredit) {
  ChatRun run;
  run.bbs.WhenKeys(kPrompt, {ExtendedKey(scan::kF10)});
  // The caller hangs up after more than two minutes of chat.
  run.bbs.OnIdle([&] {
    if (run.bbs.clock.WholeSeconds() >= 10 * 3600 + 130 && run.bbs.screen().Contains("This is SAM SYSOP."))
      run.bbs.caller().DropCarrier();
  });
  int status = run.Ask();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(run.bbs.Saw("Carrier Dropped..."));
  EXPECT_EQ(run.bbs.door().ctx().MinutesCredited, 0);
}

TEST(ChatWithCaller, TimeUpInAChatEndsTheCallWithoutCredit) {
  TestBbs bbs(10 * 3600);
  bbs.AttachCaller(1);
  bbs.WhenKeys(kPrompt, {ExtendedKey(scan::kF10)});
  bbs.OnIdle([&] {
    if (bbs.clock.WholeSeconds() % 50 == 0 && bbs.keyboard_idle()) bbs.Type("z");
  });
  int status = bbs.RunDoor([&](Door& d) {
    PrepareRemoteCall(d);
    d.ctx().LogoffMinute = 10 * 60 + 3;  // three minutes left
    d.ClearScreens();
    d.AskCaller(kPrompt, 1, 13);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(bbs.Saw("Sorry, but your time is up!"));
  EXPECT_EQ(bbs.door().ctx().MinutesCredited, 0);
}

}  // namespace
}  // namespace door
