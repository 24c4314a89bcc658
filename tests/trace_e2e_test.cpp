// The built door's trace for the sysop (--trace, LORVO_TRACE): what the line
// and the console brought and what went out, and a trace file that is not
// one refused at once, before anything is sent.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "built_door.h"

namespace {

using testing_support::Board;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::SampleBbs;
using testing_support::TmuxDoor;
using testing_support::TraceEvents;

/// The first event that holds `text`; empty when none does.
std::string FirstEvent(const std::vector<std::string>& events, const std::string& text) {
  for (const std::string& event : events)
    if (event.find(text) != std::string::npos) return event;
  return {};
}

TEST(TracedDoor, ATelnetCallersVisitIsTracedByteForByte) {
  Board board;
  DoorOptions options;
  options.args = {"--trace", board.Path("trace.log"), "DOORCONF.CFG"};
  testing_support::Call call(board, testing_support::LineKind::kTelnet, 0, options);
  ASSERT_TRUE(call.door && call.caller);
  testing_support::PlayToTheEnd(*call.caller, true);
  ASSERT_TRUE(call.door->WaitExit(20));
  EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
  std::vector<std::string> events = TraceEvents(board.Path("trace.log"));
  // The telnet offers go first, the caller's answer comes in, and the last
  // lines go out as the door closes the line.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].rfind(R"(COM1 out "\xff\xfb\x01\xff\xfb\x03)", 0), 0u) << events[0];
  EXPECT_EQ(FirstEvent(events, R"(COM1 in "1\r)").rfind(R"(COM1 in "1\r)", 0), 0u);
  EXPECT_NE(events.back().find("RETURNING TO TEST BBS"), std::string::npos) << events.back();
}

TEST(TracedDoor, TheConsolesKeysAreTracedFromTheEnvironmentsSetting) {
  SampleBbs bbs;
  TmuxDoor door(bbs, "LORVO_TRACE=" + bbs.Path("trace.log"));
  ASSERT_TRUE(door.WaitFor("Press Enter To Start Playing", 30)) << door.Screen();
  door.Keys("F8");
  ASSERT_TRUE(door.WaitFor("LORVO-EXIT=0", 10)) << door.Screen();
  EXPECT_EQ(FirstEvent(TraceEvents(bbs.Path("trace.log")), "keys F8"), R"(console in "\e[19~" keys F8)");
}

TEST(TracedDoor, AFifoIsRefusedAtOnceAndNothingReachesTheCaller) {
  Board board;
  ASSERT_EQ(mkfifo(board.Path("trace.fifo").c_str(), 0600), 0);  // nobody reads it
  DoorOptions options;
  options.args = {"DOORCONF.CFG", "--trace=" + board.Path("trace.fifo"), "--log", board.Path("lorvo.log")};
  testing_support::Call call(board, testing_support::LineKind::kSocket, 0, options);
  ASSERT_TRUE(call.door && call.caller);
  ASSERT_TRUE(call.door->WaitExit(10));
  EXPECT_EQ(call.door->status(), 2);
  std::string log = board.Read("lorvo.log");
  EXPECT_NE(log.find(": LORVO_TRACE=" + board.Path("trace.fifo") + ": it is a FIFO, not a plain file\n"),
            std::string::npos)
      << log;
  call.caller->ReadToEnd(1);
  EXPECT_EQ(call.caller->seen(), "");
  EXPECT_EQ(board.Read(board.drop_name), board.drop_before);
}

}  // namespace
