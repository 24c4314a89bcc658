/*
 * Exercises interrupt dispatch from the PIC's priority rules up to DOS calls made through the
 * vector table. The PIC test drives a bare Pic, while the others build a whole Machine on a
 * ManualClock and a TestWaiter. Handlers added by the tests record what they see in local
 * variables, which are checked once the call or Idle has returned.
 */
#include "pc/cpu.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/program_end.h"
#include "test_waiter.h"

namespace pc {
namespace {

TEST(Cpu, IntRunsTheHandlerTheVectorNamesAndRestoresTheFlag) {
  ManualClock clock;
  testing_support::TestWaiter waiter(clock);
  Machine m(clock, waiter, "/");
  bool flag_inside = true;
  FarPtr h = m.cpu().AddHandler("probe", [&](Regs& r) {
    flag_inside = m.cpu().InterruptFlag();
    r.bx = 42;
  });
  m.cpu().WriteVector(0x60, h);
  Regs r;
  m.cpu().Int(0x60, r);
  EXPECT_EQ(r.bx, 42);
  EXPECT_FALSE(flag_inside);
  EXPECT_TRUE(m.cpu().InterruptFlag());
  // Nothing in this test writes vector 61h, so it must not lead to a stub.
  EXPECT_EQ(m.cpu().HandlerName(m.cpu().ReadVector(0x61)), "iret");
}

TEST(Pic, EdgeTriggeredPriorityMaskAndEoi) {
  Pic pic;
  pic.Out(Pic::kMaskPort, 0x00);
  // The lower-priority line is raised first, so that order of arrival cannot explain why IRQ 3
  // wins.
  pic.SetLine(4, true);
  pic.SetLine(3, true);
  EXPECT_EQ(pic.NextRequest(), 3);
  pic.Acknowledge(3);
  EXPECT_EQ(pic.NextRequest(), -1);  // IRQ 4 waits below IRQ 3 in service
  pic.SetLine(0, true);
  EXPECT_EQ(pic.NextRequest(), 0);   // the timer preempts
  pic.Acknowledge(0);
  // A non-specific EOI names no IRQ: it ends the highest-priority one in service, hence 0 before
  // 3.
  pic.Out(Pic::kCommandPort, Pic::kNonSpecificEoi);  // ends IRQ 0
  pic.Out(Pic::kCommandPort, Pic::kNonSpecificEoi);  // ends IRQ 3
  EXPECT_EQ(pic.NextRequest(), 4);
  pic.Acknowledge(4);
  pic.Out(Pic::kCommandPort, Pic::kNonSpecificEoi);
  // The line is still high: no new edge, no new request.
  EXPECT_EQ(pic.NextRequest(), -1);
  pic.SetLine(4, false);
  pic.SetLine(4, true);
  EXPECT_EQ(pic.NextRequest(), 4);
  // Mask bit 4 (10h) holds back IRQ 4 although its request is already pending.
  pic.Out(Pic::kMaskPort, 0x10);
  EXPECT_EQ(pic.NextRequest(), -1);
}

TEST(Machine, TimerTickCallsTheUserHookWithIrq0InService) {
  ManualClock clock;
  testing_support::TestWaiter waiter(clock);
  Machine m(clock, waiter, "/");
  int calls = 0;
  uint8_t isr_seen = 0;
  m.cpu().WriteVector(0x1C, m.cpu().AddHandler("hook", [&](Regs&) {
    ++calls;
    isr_seen = m.pic().isr();
  }));
  m.Idle();
  EXPECT_EQ(calls, 1);
  // Bit 0 is IRQ 0: the hook runs before the timer's EOI, which has been sent by the time Idle
  // returns.
  EXPECT_EQ(isr_seen & 1, 1);
  EXPECT_EQ(m.pic().isr(), 0);
  EXPECT_EQ(m.bios().ticks_delivered(), 1u);
}

TEST(Machine, TerminateGoesThroughTheVectorTable) {
  ManualClock clock;
  testing_support::TestWaiter waiter(clock);
  Machine m(clock, waiter, "/");
  // The old vector must be read before the hook replaces it; the filter passes calls on to that
  // address, since Int 21h would enter the filter again.
  FarPtr dos = m.cpu().ReadVector(0x21);
  int seen_ax = -1;
  m.cpu().WriteVector(0x21, m.cpu().AddHandler("filter", [&](Regs& r) {
    seen_ax = r.ax;
    m.cpu().CallHandler(dos, r);
  }));
  try {
    m.Terminate(3);
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 3);
  }
  // AH holds function 4Ch and AL the exit status 3.
  EXPECT_EQ(seen_ax, 0x4C03);
}

TEST(Dos, SharingRetriesAreRecorded) {
  ManualClock clock;
  testing_support::TestWaiter waiter(clock);
  Machine m(clock, waiter, "/");
  Regs r;
  r.ax = 0x440B;
  r.dx = 5;
  r.cx = 2;
  m.cpu().Int(0x21, r);
  EXPECT_EQ(m.dos().share_retries(), 5);
  EXPECT_EQ(m.dos().share_delay(), 2);
  ASSERT_EQ(m.dos().share_settings().size(), 1u);
}

}  // namespace
}  // namespace pc
