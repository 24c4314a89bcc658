#include "pc/uart.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "pc/cpu.h"
#include "pc/pic.h"

namespace {

using namespace pc::uart;

/// A line the test holds in its hand.
class FakeLine : public pc::UartLine {
 public:
  uint8_t ModemInputs() override { return inputs; }
  bool NextReceived(uint8_t& byte) override {
    ++asked;
    if (incoming.empty()) return false;
    byte = incoming.front();
    incoming.pop_front();
    return true;
  }
  bool Transmit(uint8_t byte) override {
    if (!room) return false;
    sent.push_back(static_cast<char>(byte));
    return true;
  }
  void ControlLines(uint8_t bits) override { control = bits; }
  void LineFormat(uint16_t d, uint8_t l) override {
    divisor = d;
    lcr = l;
    ++formats;
  }
  uint8_t PowerOnControlLines() override { return power_on; }

  uint8_t inputs = kMsrCts | kMsrDsr | kMsrDcd;
  std::deque<uint8_t> incoming;
  bool room = true;
  std::string sent;
  uint8_t control = 0xFF;
  uint16_t divisor = 0;
  uint8_t lcr = 0;
  int formats = 0;
  int asked = 0;
  uint8_t power_on = kMcrDtr | kMcrRts;
};

constexpr uint16_t kBase = 0x3F8;
/// 8 data bits, no parity, 1 stop bit: every bit of a byte is a data bit.
constexpr uint8_t k8N1 = 0x03;

class UartTest : public ::testing::Test {
 protected:
  uint8_t In(uint16_t offset) { return uart.In(kBase + offset); }
  void Out(uint16_t offset, uint8_t value) { uart.Out(kBase + offset, value); }
  bool IrqRequested() const { return pic.irr() & 0x10; }

  FakeLine line;
  pc::Pic pic;
  pc::Uart uart{kBase, pic, 4, line};
};

TEST_F(UartTest, PowersOnIdleWithTheLineAsFound) {
  EXPECT_EQ(In(kLsr), kLsrThre | kLsrTemt);
  EXPECT_EQ(In(kIirFcr), kIirNone);
  EXPECT_EQ(In(kIer), 0);
  EXPECT_EQ(In(kMcr), kMcrDtr | kMcrRts);  // a handed-over call keeps DTR up
  EXPECT_EQ(In(kMsr), kMsrCts | kMsrDsr | kMsrDcd);
  EXPECT_FALSE(uart.irq_line());
}

/// Raises all four sources at once, through the chip itself: a loopback
/// overrun for the line error, the byte for received data, the last THR write
/// for the transmitter, DTR looped onto DSR for a modem status delta.
void RaiseEverySource(pc::Uart& u, uint8_t ier) {
  u.Out(kBase + kMcr, kMcrLoop);
  u.Out(kBase + kRbrThr, 'a');
  u.Out(kBase + kRbrThr, 'b');
  u.Out(kBase + kMcr, kMcrLoop | kMcrDtr);
  u.Out(kBase + kIer, ier);
}

TEST_F(UartTest, InterruptPrioritiesFollowTheDatasheet) {
  RaiseEverySource(uart, 0x0F);
  // Each step clears the source reported, as a driver does, and the next one shows.
  struct Step {
    uint8_t iir;
    uint16_t clearing_read;
  };
  const Step steps[] = {{kIirRls, kLsr}, {kIirRda, kRbrThr}, {kIirThre, kIirFcr}, {kIirMsi, kMsr}, {kIirNone, kScr}};
  for (const Step& step : steps) {
    EXPECT_EQ(uart.iir(), step.iir);
    In(step.clearing_read);
  }
}

TEST_F(UartTest, OnlyEnabledSourcesInterrupt) {
  const std::pair<uint8_t, uint8_t> cases[] = {
      {0x00, kIirNone}, {kIerMsi, kIirMsi}, {kIerThre | kIerMsi, kIirThre}, {kIerRda, kIirRda}, {kIerRls, kIirRls}};
  for (auto [ier, iir] : cases) {
    FakeLine l;
    pc::Pic p;
    pc::Uart u{kBase, p, 4, l};
    RaiseEverySource(u, ier);
    EXPECT_EQ(u.iir(), iir) << "IER " << int{ier};
  }
}

TEST_F(UartTest, TransmitterEmptyInterruptRules) {
  Out(kLcr, k8N1);
  Out(kMcr, kMcrOut2);
  Out(kIer, kIerThre);  // enabling it while THR is empty raises it at once
  EXPECT_EQ(uart.iir(), kIirThre);
  EXPECT_TRUE(IrqRequested());
  EXPECT_EQ(In(kIirFcr), kIirThre);  // the read that reports it clears it
  EXPECT_EQ(In(kIirFcr), kIirNone);
  EXPECT_FALSE(uart.irq_line());
  Out(kIer, kIerThre);  // writing the enable again raises it again
  EXPECT_EQ(uart.iir(), kIirThre);

  Out(kRbrThr, 'x');  // the line takes it at once: THR is empty again
  EXPECT_EQ(line.sent, "x");
  EXPECT_EQ(uart.iir(), kIirThre);
  EXPECT_EQ(In(kLsr) & (kLsrThre | kLsrTemt), kLsrThre | kLsrTemt);

  line.room = false;  // a line that cannot take more holds THR
  In(kIirFcr);
  Out(kRbrThr, 'y');
  EXPECT_EQ(In(kLsr) & kLsrThre, 0);
  EXPECT_EQ(uart.iir(), kIirNone);
  line.room = true;
  uart.LineChanged();
  EXPECT_EQ(line.sent, "xy");
  EXPECT_EQ(uart.iir(), kIirThre);
}

TEST_F(UartTest, ReceivesOnlyIntoAFreeRegisterSoNothingIsOverrun) {
  Out(kLcr, k8N1);
  Out(kMcr, kMcrOut2);
  Out(kIer, kIerRda | kIerRls);
  line.incoming = {'a', 'b', 'c'};
  uart.LineChanged();
  EXPECT_EQ(line.incoming.size(), 2u);  // one byte offered, the rest wait
  uart.LineChanged();
  EXPECT_EQ(line.incoming.size(), 2u);
  EXPECT_EQ(uart.iir(), kIirRda);
  EXPECT_EQ(In(kRbrThr), 'a');  // reading frees RBR: the next comes in
  EXPECT_EQ(In(kRbrThr), 'b');
  EXPECT_EQ(In(kLsr), kLsrDr | kLsrThre | kLsrTemt);  // no overrun
  EXPECT_EQ(In(kRbrThr), 'c');
  EXPECT_EQ(In(kLsr) & kLsrDr, 0);
  EXPECT_EQ(uart.iir(), kIirNone);
}

TEST_F(UartTest, ReadingLsrClearsTheErrorBits) {
  Out(kLcr, k8N1);
  Out(kMcr, kMcrLoop);
  Out(kIer, kIerRls);
  Out(kRbrThr, '1');
  Out(kRbrThr, '2');  // not read: an overrun
  EXPECT_EQ(uart.iir(), kIirRls);
  EXPECT_EQ(In(kLsr) & kLsrOe, kLsrOe);
  EXPECT_EQ(In(kLsr) & kLsrOe, 0);
  EXPECT_EQ(uart.iir(), kIirNone);
  EXPECT_EQ(In(kRbrThr), '2');
}

TEST_F(UartTest, ModemStatusDeltasAndTheirClearing) {
  Out(kMcr, kMcrOut2);
  Out(kIer, kIerMsi);
  line.inputs = kMsrCts | kMsrDsr;  // carrier drops
  uart.LineChanged();
  EXPECT_EQ(uart.iir(), kIirMsi);
  EXPECT_TRUE(IrqRequested());
  EXPECT_EQ(In(kMsr), kMsrCts | kMsrDsr | kMsrDdcd);
  EXPECT_EQ(In(kMsr), kMsrCts | kMsrDsr);  // the read cleared the delta
  EXPECT_EQ(uart.iir(), kIirNone);

  line.inputs |= kMsrRi;  // ring starts: no trailing edge yet
  uart.LineChanged();
  EXPECT_EQ(In(kMsr), kMsrCts | kMsrDsr | kMsrRi);
  line.inputs &= static_cast<uint8_t>(~kMsrRi);
  uart.LineChanged();
  EXPECT_EQ(In(kMsr), kMsrCts | kMsrDsr | kMsrTeri);
  line.inputs = kMsrDsr;
  uart.LineChanged();
  EXPECT_EQ(In(kMsr), kMsrDsr | kMsrDcts);
}

TEST_F(UartTest, Out2GatesTheInterruptLine) {
  Out(kIer, kIerThre);
  EXPECT_EQ(uart.iir(), kIirThre);
  EXPECT_FALSE(uart.irq_line());
  Out(kMcr, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(uart.irq_line());
  EXPECT_TRUE(IrqRequested());
  Out(kMcr, kMcrDtr | kMcrRts);
  EXPECT_FALSE(uart.irq_line());
  EXPECT_FALSE(IrqRequested());  // withdrawn before the CPU took it
}

TEST_F(UartTest, LoopbackKeepsTheLineOutOfIt) {
  Out(kLcr, k8N1);
  Out(kMcr, kMcrLoop | kMcrOut2 | kMcrDtr);
  EXPECT_EQ(line.control, 0);  // the outputs to the line are held inactive
  Out(kIer, kIerRda);
  Out(kRbrThr, 'q');
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(uart.iir(), kIirRda);
  EXPECT_FALSE(uart.irq_line());
  EXPECT_EQ(In(kRbrThr), 'q');
  EXPECT_EQ(In(kMsr) & kMsrInputs, kMsrDsr | kMsrDcd);  // DTR and OUT2 looped back
  Out(kMcr, kMcrDtr | kMcrRts);
  EXPECT_EQ(line.control, kMcrDtr | kMcrRts);
}

TEST_F(UartTest, DivisorLatchAndLineFormat) {
  Out(kLcr, kLcrDlab);
  Out(kRbrThr, 48);
  Out(kIer, 0);
  EXPECT_EQ(In(kRbrThr), 48);
  EXPECT_EQ(In(kIer), 0);
  EXPECT_EQ(line.formats, 0);  // told only when the latch closes
  Out(kLcr, 0x03);
  EXPECT_EQ(line.divisor, 48);
  EXPECT_EQ(line.lcr, 0x03);
  EXPECT_EQ(In(kIer), 0);  // IER again, not DLM
  Out(kLcr, 0x03);
  EXPECT_EQ(line.formats, 1);  // unchanged: not told twice
  Out(kScr, 0x5A);
  EXPECT_EQ(In(kScr), 0x5A);
}

TEST_F(UartTest, TheWordLengthHoldsTheBitsSentAndReceived) {
  struct Case {
    uint8_t lcr;  // the word length, with parity and stop bits that do not matter here
    uint8_t mask;
  } cases[] = {{0x00, 0x1F}, {0x05, 0x3F}, {0x1A, 0x7F}, {0x03, 0xFF}};
  for (const Case& c : cases) {
    FakeLine wire;
    pc::Pic controller;
    pc::Uart u{kBase, controller, 4, wire};
    u.Out(kBase + kLcr, c.lcr);
    u.Out(kBase + kRbrThr, 0xC1);
    u.Out(kBase + kRbrThr, 0xFF);
    EXPECT_EQ(wire.sent, std::string({static_cast<char>(0xC1 & c.mask), static_cast<char>(c.mask)}))
        << "LCR " << int{c.lcr};
    wire.incoming = {0xE9, 0x80};
    u.LineChanged();
    EXPECT_EQ(u.In(kBase + kRbrThr), 0xE9 & c.mask) << "LCR " << int{c.lcr};
    EXPECT_EQ(u.In(kBase + kRbrThr), 0x80 & c.mask) << "LCR " << int{c.lcr};
    u.Out(kBase + kMcr, kMcrLoop);
    u.Out(kBase + kRbrThr, 0xB3);
    EXPECT_EQ(u.In(kBase + kRbrThr), 0xB3 & c.mask) << "loopback, LCR " << int{c.lcr};
  }
}

TEST_F(UartTest, ControlLinesFollowMcr) {
  Out(kMcr, kMcrDtr);
  EXPECT_EQ(line.control, kMcrDtr);
  Out(kMcr, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_EQ(line.control, kMcrDtr | kMcrRts);
  EXPECT_EQ(In(kMcr), kMcrDtr | kMcrRts | kMcrOut2);
}

}  // namespace

namespace {

/// A device that only counts what reaches it.
class CountingDevice : public pc::IoDevice {
 public:
  uint8_t In(uint16_t) override {
    ++reads;
    return 0x5A;
  }
  void Out(uint16_t, uint8_t) override { ++writes; }
  int reads = 0, writes = 0;
};

// The CPU reaches a UART's registers without its port table, yet a UART cabled
// in place of another, or a device attached in front of one, answers the
// ports from then on, as through the table.
TEST(UartOnTheBus, ThePortsGoToTheUartCabledLastOrToTheDeviceInFrontOfIt) {
  pc::Memory memory;
  pc::Cpu cpu(memory);
  pc::Pic pic;
  cpu.AttachPic(pic);
  FakeLine first_line, second_line;
  auto first = std::make_unique<pc::Uart>(kBase, pic, 4, first_line);
  cpu.AttachUart(*first);
  cpu.Out(kBase + kLcr, k8N1);
  cpu.Out(kBase, 'A');
  EXPECT_EQ(first_line.sent, "A");

  auto second = std::make_unique<pc::Uart>(kBase, pic, 4, second_line);
  cpu.AttachUart(*second);
  first.reset();  // nothing may reach the UART that was replaced
  cpu.Out(kBase + kLcr, k8N1);
  cpu.Out(kBase, 'B');
  EXPECT_EQ(second_line.sent, "B");
  EXPECT_EQ(cpu.In(kBase + kLcr), k8N1);

  CountingDevice in_front;
  cpu.AttachPorts(kBase, 8, in_front);
  EXPECT_EQ(cpu.In(kBase + kLsr), 0x5A);
  cpu.Out(kBase, 'C');
  EXPECT_EQ(in_front.reads, 1);
  EXPECT_EQ(in_front.writes, 1);
  EXPECT_EQ(second_line.sent, "B");
}

}  // namespace
