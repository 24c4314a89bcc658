/*
 * Runs the serial driver against an emulated PC with a simulated caller on the line, and checks
 * status codes, UART and 8259 registers, interrupt vectors and the bytes that cross. Sent text
 * ends up in the peer's received string; typed text reaches the receive ring once pending
 * interrupts are delivered. The fixture starts with the port closed, so buffers come first, then
 * the open, then transfers. Tests that need several opens, or that end the program in different
 * ways, build a fresh machine for each round.
 */
#include "serial/driver.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "pc/program_end.h"

namespace {

using testing_support::TestBbs;
using namespace pc::uart;

// Base I/O address of COM1; register offsets are added to it where a test writes the UART
// directly.
constexpr uint16_t kCom1 = 0x3F8;

class DriverTest : public ::testing::Test {
 protected:
  // The helpers preload their out-parameters with values no test expects, 99 for a status and -1
  // for a count, so a call that leaves one unwritten fails the comparison instead of passing by
  // luck.
  int16_t SetBuffers(int16_t port = 1) {
    int16_t status = 99;
    driver.PortSetBuffers(port, status);
    return status;
  }
  int16_t Open(int16_t port = 1, int16_t speed = 2400, int16_t parity = 0, int16_t stop = 1, int16_t data = 8) {
    int16_t status = 99;
    driver.PortOpen(port, speed, parity, stop, data, status);
    return status;
  }
  // Buffers must be set before the open, which otherwise answers -6. The first status is dropped
  // because the tests look at the open's.
  int16_t SetUpAndOpen() {
    SetBuffers();
    return Open();
  }
  int16_t Send(const std::string& text, int16_t port = 1) {
    // The driver gets a copy, so the caller's text stays as it was whatever the call does with its
    // argument.
    std::string t = text;
    int16_t status = 99;
    driver.PortSend(port, t, status);
    return status;
  }
  int16_t Queued() {
    int16_t port = 1, queued = -1, status = 99;
    driver.PortSendQueued(port, queued, status);
    return queued;
  }
  int16_t Done() {
    int16_t port = 1, done = -1, status = 99;
    driver.PortSendDone(port, done, status);
    return done;
  }
  int16_t Waiting() {
    int16_t port = 1, count = -1, status = 99;
    driver.PortReceiveCount(port, count, status);
    return count;
  }
  /// Takes into a buffer of the given contents; returns the number moved.
  int16_t Take(std::string& buffer) {
    int16_t port = 1, moved = -1, status = 99;
    driver.PortReceive(port, buffer, moved, status);
    return moved;
  }
  int16_t Carrier() {
    int16_t port = 1, carrier = -1, status = 99;
    driver.PortCarrier(port, carrier, status);
    return carrier;
  }
  int16_t Close(int16_t port = 1) {
    int16_t status = 99;
    driver.PortClose(port, status);
    return status;
  }
  /// Lets pending interrupts in, as the door's waiting loops do.
  void Settle() { bbs.machine.cpu().DeliverPending(); }
  pc::Cpu& cpu() { return bbs.machine.cpu(); }

  // Must stay the first member: the two references below are initialised from it, and members are
  // constructed in the order of their declaration.
  TestBbs bbs;
  // Wires a caller to COM1 alone, which is why port 2 serves elsewhere as the port that cannot be
  // opened.
  host::LinePeer& peer = bbs.AttachCaller(1);
  serial::Driver& driver = bbs.driver;
};

// Most failing cases also carry wrong values in the arguments checked later, so the status tells
// which check came first. Port 3 with speed 0, parity 99 and no stop or data bits must give -1,
// not -2 to -5.
TEST_F(DriverTest, OpenChecksItsArgumentsInOrder) {
  struct Case {
    const char* name;
    int16_t port, speed, parity, stop, data;
    // False leaves the missing buffers as a further error behind the one under test: data bits 4
    // without buffers must give -5, not -6.
    bool buffers;
    int16_t status;
  };
  const Case cases[] = {
      {"port 3", 3, 0, 99, 0, 0, false, -1},
      {"port 2 is not wired", 2, 0, 99, 0, 0, true, -1},
      {"a speed between 9600 and 19200", 1, 14400, 99, 0, 0, false, -2},
      {"parity 5", 1, 2400, 5, 0, 0, false, -3},
      {"parity -1 taken as unsigned", 1, 2400, -1, 0, 0, false, -3},
      {"stop bits 0", 1, 2400, 0, 0, 0, false, -4},
      {"stop bits 3", 1, 2400, 0, 3, 4, false, -4},
      {"data bits 4", 1, 2400, 0, 1, 4, false, -5},
      {"data bits 9", 1, 2400, 0, 2, 9, false, -5},
      {"no buffers", 1, 2400, 0, 1, 8, false, -6},
      {"everything right", 1, 2400, 0, 1, 8, true, 0},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so no buffers or open port carry over from the case before.
    TestBbs fresh;
    fresh.AttachCaller(1);
    int16_t port = c.port, speed = c.speed, parity = c.parity, stop = c.stop, data = c.data, status = 99;
    if (c.buffers) fresh.driver.PortSetBuffers(port, status);
    // IRQ 4 arrives at vector 8 + 4 = 0x0C. It is read just before the open, so a later difference
    // can only come from the open itself.
    pc::FarPtr vector_before = fresh.machine.cpu().ReadVector(0x0C);
    fresh.driver.PortOpen(port, speed, parity, stop, data, status);
    EXPECT_EQ(status, c.status) << c.name;
    if (status != 0) {  // a failed open touches nothing
      EXPECT_EQ(fresh.machine.cpu().ReadVector(0x0C), vector_before) << c.name;
      EXPECT_EQ(fresh.machine.uart(1)->ier(), 0) << c.name;
    }
  }
}

// Port 0 is out of range and gives -1; port 2 is a valid number that is not open and gives -7. On
// either failure the result variable must keep its 1234.
TEST_F(DriverTest, EveryOtherOperationChecksThePortThenOpen) {
  int16_t bad = 0, two = 2, result = 1234, status = 0;
  std::string text = "x", buffer = "b";
  auto check = [&](const char* name, auto call) {
    // Pointers let the loop hand over the variables themselves, since the lambdas below take the
    // port as a modifiable reference.
    for (auto [port, expected] : {std::pair<int16_t*, int16_t>{&bad, -1}, {&two, -7}}) {
      result = 1234;
      status = 0;
      call(*port);
      EXPECT_EQ(status, expected) << name;
      EXPECT_EQ(result, 1234) << name << ": no result on failure";
    }
  };
  check("send", [&](int16_t& p) { driver.PortSend(p, text, status); });
  check("queued", [&](int16_t& p) { driver.PortSendQueued(p, result, status); });
  check("done", [&](int16_t& p) { driver.PortSendDone(p, result, status); });
  check("count", [&](int16_t& p) { driver.PortReceiveCount(p, result, status); });
  check("receive", [&](int16_t& p) { driver.PortReceive(p, buffer, result, status); });
  check("carrier", [&](int16_t& p) { driver.PortCarrier(p, result, status); });
  // The failed receives must not have touched the caller's buffer either.
  EXPECT_EQ(buffer, "b");

  EXPECT_EQ(SetBuffers(0), -1);
  EXPECT_EQ(Close(0), -1);
  EXPECT_EQ(Close(2), 0);  // not open: nothing to do
  ASSERT_EQ(SetUpAndOpen(), 0);
  EXPECT_EQ(SetBuffers(1), -1);  // not while open
}

// Follows one open at 2400 8N1 through each device. The divisor is 115200 / 2400 = 48, line
// control 0x03 means eight data bits, no parity and one stop bit, and 0x0F enables all four UART
// interrupt sources.
TEST_F(DriverTest, OpeningProgramsTheUartAndTakesTheVectors) {
  pc::FarPtr dos = cpu().ReadVector(0x21);
  ASSERT_EQ(SetUpAndOpen(), 0);
  pc::Uart& uart = *bbs.machine.uart(1);
  EXPECT_EQ(uart.divisor(), 48);
  EXPECT_EQ(uart.lcr(), 0x03);
  EXPECT_EQ(uart.ier(), 0x0F);
  // On a PC, OUT2 gates the UART's interrupt line to the bus, so without it the enabled sources
  // would never reach the 8259.
  EXPECT_EQ(uart.mcr(), kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_EQ(peer.divisor(), 48);
  // Bit 4 of the mask belongs to IRQ 4; a clear bit lets the interrupt through.
  EXPECT_EQ(bbs.machine.pic().imr() & 0x10, 0);
  EXPECT_EQ(cpu().HandlerName(cpu().ReadVector(0x0C)), "serial-com1");
  EXPECT_EQ(cpu().HandlerName(cpu().ReadVector(0x1C)), "serial-timer-tick");
  EXPECT_EQ(cpu().HandlerName(cpu().ReadVector(0x20)), "serial-terminate-filter");
  EXPECT_EQ(cpu().HandlerName(cpu().ReadVector(0x21)), "serial-dos-filter");
  EXPECT_NE(cpu().ReadVector(0x21), dos);
  EXPECT_EQ(Carrier(), 1);
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(Waiting(), 0);
}

// No Settle is needed here: the send itself starts the transmission, and this line accepts bytes
// without delay.
TEST_F(DriverTest, SendsThroughTheUartToTheCaller) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  EXPECT_EQ(Send("Hello\r\n"), 0);
  EXPECT_EQ(Queued(), 0);  // the caller's line took it at once
  EXPECT_EQ(peer.received(), "Hello\r\n");
}

TEST_F(DriverTest, TheTransmitRingHolds8191AndRefusesWholeTexts) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  peer.SetStalled(true);  // flow held off: nothing leaves the ring
  // One more than the ring can hold even when empty, so the whole text is refused and not its
  // first 8191 characters.
  EXPECT_EQ(Send(std::string(8192, 'a')), -8);
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(Send(std::string(8191, 'b')), 0);
  EXPECT_EQ(Queued(), 8190);  // one character sits in THR
  // Only 8191 - 8190 = 1 place is free, so neither character of the pair is taken. The single c
  // after it fits and fills the ring.
  EXPECT_EQ(Send("cd"), -8);
  EXPECT_EQ(Queued(), 8190);
  EXPECT_EQ(Send("c"), 0);
  EXPECT_EQ(Queued(), 8191);
  EXPECT_EQ(Send("d"), -8);

  peer.SetStalled(false);
  // Lifting the stall lets the transmitter go on; the pending interrupts then drain the ring.
  Settle();
  EXPECT_EQ(Queued(), 0);
  // The c follows the long text directly, so the refused texts left nothing behind.
  EXPECT_EQ(peer.received(), std::string(8191, 'b') + "c");
}

TEST_F(DriverTest, SendingIsDoneOnlyOnceTheLastCharacterHasLeftTheUart) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  EXPECT_EQ(Done(), 1);  // nothing sent yet
  peer.SetStalled(true);
  EXPECT_EQ(Send("ab"), 0);
  EXPECT_EQ(Queued(), 1);  // b in the ring, a in THR
  EXPECT_EQ(Done(), 0);
  // The ring empties while the UART still holds the last character.
  peer.SetStalled(false);
  // The stall is back before Settle runs, so b cannot reach the caller yet. Done must stay 0 for
  // as long as a character is still on its way, whichever side holds it.
  peer.SetStalled(true);
  Settle();
  EXPECT_EQ(Done(), 0);
  peer.SetStalled(false);
  Settle();
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(Done(), 1);
  EXPECT_EQ(peer.received(), "ab");
}

TEST_F(DriverTest, AnEmptyTextQueuesNothingAndStartsNoService) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  // The counter is compared before and after, as an unneeded service run would leave no other
  // trace.
  uint64_t runs = driver.service_runs();
  EXPECT_EQ(Send(""), 0);
  EXPECT_EQ(driver.service_runs(), runs);
  EXPECT_EQ(Queued(), 0);
}

TEST_F(DriverTest, TheReceiveRingKeeps8191AndDropsTheNext) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  std::string typed;
  // The repeating alphabet gives neighbouring characters different values, so a lost or shifted
  // byte shows in the final comparison.
  for (int i = 0; i < 8192; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  // The line buffers 4096 at a time; the interrupt side takes them all.
  for (size_t at = 0; at < typed.size(); at += 1000) {
    // Each piece stays below the line's 4096 bytes and is taken in before the next. The last one
    // is clipped by substr to 8192 - 8000 = 192 characters.
    peer.Type(typed.substr(at, 1000));
    Settle();
  }
  EXPECT_EQ(Waiting(), 8191);
  // The buffer's length is the number asked for, so one blank requests one character. Taking it
  // frees the place that the "!" then fills.
  std::string one = " ";
  EXPECT_EQ(Take(one), 1);
  EXPECT_EQ(one, "a");
  peer.Type("!");
  Settle();
  EXPECT_EQ(Waiting(), 8191);
  std::string all(8191, ' ');
  EXPECT_EQ(Take(all), 8191);
  EXPECT_EQ(all, typed.substr(1, 8190) + "!");  // the 8192nd was dropped
}

TEST_F(DriverTest, TakingMovesTheSmallerOfWaitingAndTheBuffer) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  // With nothing waiting, no byte is moved and the buffer keeps its text.
  std::string buffer = "zz";
  EXPECT_EQ(Take(buffer), 0);
  EXPECT_EQ(buffer, "zz");
  peer.Type("abc");
  Settle();
  // A buffer without length takes nothing, and the three characters must still be waiting
  // afterwards.
  std::string empty;
  EXPECT_EQ(Take(empty), 0);
  EXPECT_EQ(Waiting(), 3);
  std::string one = " ";
  EXPECT_EQ(Take(one), 1);
  EXPECT_EQ(one, "a");
  EXPECT_EQ(Waiting(), 2);
  // Two characters wait and five places are offered, so min(2, 5) = 2 are moved.
  std::string wide = "12345";
  EXPECT_EQ(Take(wide), 2);
  EXPECT_EQ(wide, "bc345");  // bytes past the moved ones keep their contents
}

TEST_F(DriverTest, CarrierDropRaisesAModemStatusInterrupt) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  EXPECT_EQ(driver.last_msr(1) & kMsrDcd, kMsrDcd);
  // Counted just before the drop, so the test can demand exactly one interrupt for it. The
  // driver's stored modem status must then show the carrier bit cleared.
  uint64_t interrupts = cpu().hardware_interrupts();
  peer.DropCarrier();
  Settle();
  EXPECT_EQ(cpu().hardware_interrupts(), interrupts + 1);
  EXPECT_EQ(driver.last_msr(1) & kMsrDcd, 0);
  EXPECT_EQ(Carrier(), 0);
  // The UART still shifts its bytes out, into nothing: no send can hang.
  EXPECT_EQ(Send("after"), 0);
  EXPECT_EQ(Queued(), 0);
}

// With no traffic the timer keeps the port serviced. Tick 1 only raises the count to 1; tick 2
// runs the service and resets it to 0, so ten ticks give five runs.
TEST_F(DriverTest, ASilentPortIsServicedEverySecondTick) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  uint64_t runs = driver.service_runs();
  for (int tick = 1; tick <= 10; ++tick) {
    bbs.machine.Idle();  // one tick on the manual clock
    EXPECT_EQ(driver.service_runs(), runs + tick / 2) << "after tick " << tick;
    EXPECT_EQ(driver.ticks_since_service(1), tick % 2);
  }
  // The early acknowledgement goes out once per tick.
  EXPECT_EQ(bbs.machine.pic().isr(), 0);
}

TEST_F(DriverTest, AnInterruptDuringSendsOwnRunIsHandledByThatRun) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  bool typed = false;
  // Called for a byte that reaches the caller, thus in the middle of the send. The flag limits the
  // answer to the first of the eight, so exactly one key is waiting at the end.
  peer.on_byte = [&](uint8_t) {
    if (!typed) peer.Type("k");  // the caller answers while the text goes out
    typed = true;
  };
  uint64_t runs = driver.service_runs();
  uint64_t interrupts = cpu().hardware_interrupts();
  EXPECT_EQ(Send("question"), 0);
  EXPECT_EQ(driver.service_runs(), runs + 1);  // no second run was started
  // Proves that an interrupt really came in during the send; without it the unchanged run count
  // would show nothing.
  EXPECT_GT(cpu().hardware_interrupts(), interrupts);
  EXPECT_EQ(Waiting(), 1);
  std::string c = " ";
  Take(c);
  EXPECT_EQ(c, "k");
  EXPECT_EQ(peer.received(), "question");
}

TEST_F(DriverTest, CloseRestoresTheUartAsFoundAndKeepsDtr) {
  pc::Cpu& c = cpu();
  // The UART as a BBS left it: its own speed and format, DTR and RTS up.
  c.Out(kCom1 + kLcr, 0x80);
  // The write before this one set the divisor latch bit, so these two go to the low and high
  // divisor bytes: 0x000C = 12, or 9600 baud.
  c.Out(kCom1 + kRbrThr, 0x0C);
  c.Out(kCom1 + kIer, 0x00);
  // Clears the latch bit again, which must happen before the next write, or that would land in the
  // divisor instead of the interrupt enable register.
  c.Out(kCom1 + kLcr, 0x1B);
  c.Out(kCom1 + kIer, 0x01);
  // OUT1 without OUT2 differs from what the driver sets while open, so a close that left the
  // driver's own value would be noticed.
  c.Out(kCom1 + kMcr, kMcrDtr | kMcrRts | kMcrOut1);
  pc::FarPtr vector = c.ReadVector(0x0C);
  uint8_t mask = bbs.machine.pic().imr();

  ASSERT_EQ(SetUpAndOpen(), 0);
  Send("bye");
  EXPECT_EQ(Close(), 0);
  pc::Uart& uart = *bbs.machine.uart(1);
  EXPECT_EQ(uart.divisor(), 0x0C);
  EXPECT_EQ(uart.lcr(), 0x1B);
  EXPECT_EQ(uart.ier(), 0x01);
  EXPECT_EQ(uart.mcr(), kMcrDtr | kMcrRts | kMcrOut1);
  EXPECT_EQ(peer.control_lines() & kMcrDtr, kMcrDtr);  // the modem keeps the call
  EXPECT_EQ(c.ReadVector(0x0C), vector);
  EXPECT_EQ(bbs.machine.pic().imr(), mask);
  EXPECT_EQ(Close(), 0);  // a second close changes nothing
  EXPECT_EQ(uart.mcr(), kMcrDtr | kMcrRts | kMcrOut1);
}

TEST_F(DriverTest, TheProgramsEndRestoresEveryVector) {
  // Both ways out must restore the vectors: INT 20h, which carries no exit code and so ends with
  // status 0, and a termination with status 3.
  for (bool via_int20 : {false, true}) {
    TestBbs fresh;
    fresh.AttachCaller(1);
    pc::Cpu& c = fresh.machine.cpu();
    pc::FarPtr before[4] = {c.ReadVector(0x0C), c.ReadVector(0x1C), c.ReadVector(0x20), c.ReadVector(0x21)};
    int16_t port = 1, speed = 9600, parity = 0, stop = 1, data = 8, status = 0;
    fresh.driver.PortSetBuffers(port, status);
    fresh.driver.PortOpen(port, speed, parity, stop, data, status);
    ASSERT_EQ(status, 0);
    // Taken after the open, because the end is expected to leave this mask in place and not the
    // earlier one.
    uint8_t mask = fresh.machine.pic().imr();
    // The emulated program ends by an exception, so reaching the line after either call means that
    // it went on running.
    try {
      if (via_int20) {
        pc::Regs regs;
        c.Int(0x20, regs);
      } else {
        fresh.machine.Terminate(3);
      }
      ADD_FAILURE() << "the program did not end";
    } catch (const pc::ProgramEnd& end) {
      EXPECT_EQ(end.status, via_int20 ? 0 : 3);
    }
    EXPECT_EQ(c.ReadVector(0x0C), before[0]);
    EXPECT_EQ(c.ReadVector(0x1C), before[1]);
    EXPECT_EQ(c.ReadVector(0x20), before[2]);
    EXPECT_EQ(c.ReadVector(0x21), before[3]);
    // The UART and the 8259 stay as the driver left them.
    EXPECT_EQ(fresh.machine.uart(1)->ier(), 0x0F);
    EXPECT_EQ(fresh.machine.uart(1)->mcr() & kMcrOut2, kMcrOut2);
    EXPECT_EQ(fresh.machine.pic().imr(), mask);
  }
}

TEST_F(DriverTest, TheTimerVectorCannotBeTakenWhileInstalled) {
  ASSERT_EQ(SetUpAndOpen(), 0);
  pc::FarPtr tick = cpu().ReadVector(0x1C);
  pc::Regs regs;
  // DOS function 25h sets the vector in AL, here the timer's 1Ch, to DS:DX. Carry is set
  // beforehand so that its being clear afterwards is the call's doing: success is reported, yet
  // the vector stays.
  regs.ax = 0x251C;
  regs.ds = 0x1234;
  regs.dx = 0x5678;
  regs.carry = true;
  cpu().Int(0x21, regs);
  EXPECT_FALSE(regs.carry);
  EXPECT_EQ(cpu().ReadVector(0x1C), tick);
  // Other vectors pass through to DOS.
  regs.ax = 0x2560;
  // DS and DX are unchanged, so vector 60h must now read 1234:5678.
  cpu().Int(0x21, regs);
  EXPECT_EQ(cpu().ReadVector(0x60), (pc::FarPtr{0x1234, 0x5678}));
}

TEST_F(DriverTest, AFailedProgramLoadDoesNotKeepTheVectorsAtTheEnd) {
  pc::FarPtr dos = cpu().ReadVector(0x21);
  ASSERT_EQ(SetUpAndOpen(), 0);
  pc::Regs regs;
  // DOS function 4Bh loads and runs a child. After a failed load, the next end is this program's
  // own and must give the vectors back.
  regs.ax = 0x4B00;
  cpu().Int(0x21, regs);
  EXPECT_TRUE(regs.carry);  // no child program can start here
  EXPECT_THROW(bbs.machine.Terminate(0), pc::ProgramEnd);
  EXPECT_EQ(cpu().ReadVector(0x21), dos);
}

TEST_F(DriverTest, SpeedCodesGiveTheirDivisors) {
  // The divisor is 115200 / speed with the fraction cut: 110 gives 1047.27, so 1047, and 2000
  // gives 57.6, so 57. Speeds too large for 16 signed bits are coded as minus their hundredth:
  // -384 is 38400, divisor 3.
  const std::pair<int16_t, uint16_t> cases[] = {{50, 2304},  {110, 1047}, {134, 859}, {2000, 57}, {2400, 48},
                                                {19200, 6},  {-384, 3},   {-576, 2},  {-1152, 1}};
  for (auto [code, divisor] : cases) {
    TestBbs fresh;
    fresh.AttachCaller(1);
    int16_t port = 1, speed = code, parity = 2, stop = 1, data = 7, status = 0;
    fresh.driver.PortSetBuffers(port, status);
    fresh.driver.PortOpen(port, speed, parity, stop, data, status);
    EXPECT_EQ(status, 0) << code;
    EXPECT_EQ(fresh.machine.uart(1)->divisor(), divisor) << code;
    // 0x1A is seven data bits, even parity and one stop bit.
    EXPECT_EQ(fresh.machine.uart(1)->lcr(), 0x1A) << code;
  }
}

// Stands outside the fixture, whose caller sits on COM1. COM2 uses IRQ 3, hence mask bit 0x08 and
// vector 8 + 3 = 0x0B.
TEST(DriverPort2, OpensOnCom2WhenWired) {
  TestBbs bbs;
  host::LinePeer& peer = bbs.AttachCaller(2);
  int16_t port = 2, speed = 2400, parity = 0, stop = 1, data = 8, status = 0;
  bbs.driver.PortSetBuffers(port, status);
  bbs.driver.PortOpen(port, speed, parity, stop, data, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(bbs.machine.pic().imr() & 0x08, 0);
  EXPECT_EQ(bbs.machine.cpu().HandlerName(bbs.machine.cpu().ReadVector(0x0B)), "serial-com2");
  std::string text = "two";
  bbs.driver.PortSend(port, text, status);
  EXPECT_EQ(peer.received(), "two");
  int16_t one = 1;
  bbs.driver.PortSetBuffers(one, status);
  bbs.driver.PortOpen(one, speed, parity, stop, data, status);
  EXPECT_EQ(status, -1);  // COM1 is not wired on this machine
}

}  // namespace
