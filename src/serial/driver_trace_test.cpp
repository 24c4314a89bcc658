// What the driver sees of the UART and the 8259 while the door talks to a
// caller: every port read with the value it gave, every port write, and every
// hardware interrupt taken, in order. The recording is compared with one kept
// in tests/fixtures, so a faster model of the devices must behave exactly as
// the one it replaced: same registers, same values, same interrupts, same order.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "harness.h"

namespace {

using testing_support::TestBbs;

/// Writes down each access to a device it stands in front of, then passes it on.
class Recorder : public pc::IoDevice {
 public:
  Recorder(std::ostringstream& log, pc::IoDevice& device) : log_(log), device_(device) {}
  uint8_t In(uint16_t port) override {
    uint8_t value = device_.In(port);
    Line("in", port, value);
    return value;
  }
  void Out(uint16_t port, uint8_t value) override {
    Line("out", port, value);
    device_.Out(port, value);
  }

 private:
  void Line(const char* what, uint16_t port, uint8_t value) {
    char line[32];
    std::snprintf(line, sizeof line, "%s %03X %02X\n", what, port, value);
    log_ << line;
  }
  std::ostringstream& log_;
  pc::IoDevice& device_;
};

/// Puts a handler in front of a vector that writes down each interrupt taken
/// through it, where it begins and ends, and runs the handler it found.
void RecordInterrupts(pc::Cpu& cpu, std::ostringstream& log, uint8_t vector) {
  pc::FarPtr found = cpu.ReadVector(vector);
  std::string name = "int " + std::to_string(vector);
  cpu.WriteVector(vector, cpu.AddHandler("recorder", [&cpu, &log, found, name](pc::Regs& regs) {
                    log << name << " {\n";
                    cpu.CallHandler(found, regs);
                    log << "}\n";
                  }));
}

/// The first line at which two recordings part, with the lines around it.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb, before;
  for (int line = 1;; ++line) {
    bool more_a = static_cast<bool>(std::getline(a, la));
    bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) return "";
    if (!more_a || !more_b || la != lb) {
      return "line " + std::to_string(line) + " (after \"" + before + "\"): kept \"" + (more_a ? la : "<end>") +
             "\", now \"" + (more_b ? lb : "<end>") + "\"";
    }
    before = la;
  }
}

TEST(DriverTrace, TheDriverSeesTheDevicesAsRecorded) {
  TestBbs bbs;
  host::LinePeer& peer = bbs.AttachCaller(1);
  pc::Machine& machine = bbs.machine;
  std::ostringstream log;
  Recorder uart(log, *machine.uart(1));
  Recorder pic(log, machine.pic());
  machine.cpu().AttachPorts(0x3F8, 8, uart);
  machine.cpu().AttachPorts(pc::Pic::kCommandPort, 2, pic);
  RecordInterrupts(machine.cpu(), log, 0x08);

  bbs.RunDoor([&](door::Door& d) {
    log << "-- open\n";
    testing_support::PrepareRemoteCall(d);
    RecordInterrupts(machine.cpu(), log, 0x0C);
    log << "-- a line that takes everything at once\n";
    d.Show("Hi", 0, 1, 11);
    log << "-- a terminal that takes two bytes a look, and answers while the text goes out\n";
    peer.SetPace(2);
    peer.WhenReceived("ce", "k\r");
    d.Show("paced", 0, 0, 14);
    peer.SetPace(0);
    log << "-- a silent line, serviced by the timer\n";
    for (int i = 0; i < 3; ++i) machine.Idle();
    log << "-- the answer taken\n";
    int16_t port = 1, count = 0, moved = 0, status = 0;
    do {
      bbs.driver.PortReceiveCount(port, count, status);
      log << "waiting " << count << "\n";
      std::string one = " ";
      bbs.driver.PortReceive(port, one, moved, status);
      log << "took " << (one == "\r" ? "CR" : one) << "\n";
    } while (count > 1);
    log << "-- the caller hangs up\n";
    peer.DropCarrier();
    machine.Idle();
    log << "carrier " << d.CarrierPresent() << "\n";
    log << "-- close\n";
    bbs.driver.PortClose(port, status);
  });

  std::string got = log.str();
  std::string path = testing_support::SourcePath("tests/fixtures/driver_trace.txt");
  std::string want = testing_support::ReadFile(path);
  EXPECT_EQ(FirstDifference(want, got), "") << "the recording now is:\n" << got;
  EXPECT_NE(got.find("int 12 {"), std::string::npos) << "the serial interrupt was taken";
  EXPECT_NE(got.find("took k"), std::string::npos);
}

}  // namespace
