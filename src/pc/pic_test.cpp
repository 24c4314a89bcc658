/*
 * Drives the controller as devices, the CPU and a handler would: lines through SetLine(), the
 * taking of a request through Acknowledge(), and masks and commands through the ports. Tests that
 * are not about the power-on mask first clear it, since it would hide several of the IRQs they
 * raise.
 */
#include "pc/pic.h"

#include <gtest/gtest.h>

namespace {

TEST(Pic, LatchesRequestsOnRisingEdgesOnly) {
  pc::Pic pic;
  pic.Out(pc::Pic::kMaskPort, 0x00);
  pic.SetLine(4, true);
  EXPECT_EQ(pic.NextRequest(), 4);
  pic.Acknowledge(4);
  pic.Out(pc::Pic::kCommandPort, pc::Pic::kNonSpecificEoi);
  // The line stayed high: an edge-triggered input asks nothing more.
  pic.SetLine(4, true);
  EXPECT_EQ(pic.NextRequest(), -1);
  pic.SetLine(4, false);
  pic.SetLine(4, true);
  EXPECT_EQ(pic.NextRequest(), 4);
}

TEST(Pic, ARequestWithdrawnBeforeItWasTakenIsGone) {
  pc::Pic pic;
  pic.Out(pc::Pic::kMaskPort, 0x00);
  pic.SetLine(3, true);
  pic.SetLine(3, false);
  // The falling line cleared the latched bit, so nothing is left to take even though no mask is
  // set.
  EXPECT_EQ(pic.NextRequest(), -1);
}

TEST(Pic, MaskedRequestsWaitAndComeOnUnmasking) {
  pc::Pic pic;  // the BIOS masks IRQ 3, 4, 5 and 7
  pic.SetLine(4, true);
  EXPECT_EQ(pic.NextRequest(), -1);
  // Clears only the bit of IRQ 4, taking the mask from 0xB8 to 0xA8; the request latched earlier
  // shows without a new edge.
  pic.Out(pc::Pic::kMaskPort, pic.In(pc::Pic::kMaskPort) & ~0x10);
  EXPECT_EQ(pic.NextRequest(), 4);
}

TEST(Pic, PriorityAndEndOfInterrupt) {
  struct Case {
    const char* name;
    // Both sets are bit masks, one bit for each IRQ: 0x18 stands for IRQ 3 and 4.
    uint8_t in_service;  // IRQs taken before, in order
    uint8_t requests;
    int expected;
  };
  const Case cases[] = {
      {"lowest number first", 0x00, 0x18, 3},
      {"a higher request interrupts a lower one in service", 0x10, 0x01, 0},
      {"a lower request waits for the one in service", 0x01, 0x10, -1},
      {"an equal request waits", 0x10, 0x10, -1},
  };
  for (const Case& c : cases) {
    pc::Pic pic;
    pic.Out(pc::Pic::kMaskPort, 0x00);
    for (int irq = 0; irq < 8; ++irq) {
      if (!(c.in_service & (1 << irq))) continue;
      pic.SetLine(irq, true);
      pic.Acknowledge(irq);
      // Dropping the line leaves just the in-service bit, and lets the same IRQ rise again below
      // for the equal-request case.
      pic.SetLine(irq, false);
    }
    for (int irq = 0; irq < 8; ++irq)
      if (c.requests & (1 << irq)) pic.SetLine(irq, true);
    EXPECT_EQ(pic.NextRequest(), c.expected) << c.name;
  }
}

TEST(Pic, NonSpecificEoiEndsTheHighestInService) {
  pc::Pic pic;
  pic.Out(pc::Pic::kMaskPort, 0x00);
  // IRQ 4 is taken first and IRQ 0 on top of it, as when a timer tick interrupts a serial handler.
  for (int irq : {4, 0}) {
    pic.SetLine(irq, true);
    pic.Acknowledge(irq);
  }
  EXPECT_EQ(pic.isr(), 0x11);
  pic.Out(pc::Pic::kCommandPort, pc::Pic::kNonSpecificEoi);
  EXPECT_EQ(pic.isr(), 0x10);
  pic.Out(pc::Pic::kCommandPort, pc::Pic::kSpecificEoi | 4);
  EXPECT_EQ(pic.isr(), 0x00);
  EXPECT_EQ(pic.eoi_count(), 2);
}

TEST(Pic, Ocw3ChoosesWhatPort20hReads) {
  pc::Pic pic;
  pic.Out(pc::Pic::kMaskPort, 0x00);
  pic.SetLine(1, true);
  pic.SetLine(4, true);
  pic.Acknowledge(4);
  // IRQ 1 still waits in IRR, bit 0x02, while IRQ 4 has moved to ISR, bit 0x10.
  EXPECT_EQ(pic.In(pc::Pic::kCommandPort), 0x02);
  pic.Out(pc::Pic::kCommandPort, pc::Pic::kReadIsr);
  EXPECT_EQ(pic.In(pc::Pic::kCommandPort), 0x10);
  pic.Out(pc::Pic::kCommandPort, pc::Pic::kReadIrr);
  EXPECT_EQ(pic.In(pc::Pic::kCommandPort), 0x02);
}

}  // namespace
