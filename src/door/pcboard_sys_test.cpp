// PCBOARD.SYS of PCBoard 12 and 14: the fields read, the fields written back
// in place, and Synchronet's 144-byte file.

#include <bit>
#include <cstring>

#include <gtest/gtest.h>

#include "door/drop_file.h"
#include "drop_files.h"
#include "pc/little_endian.h"

namespace {

using testing_support::Fixture;
using testing_support::Parse;
using testing_support::WriteBack;

// This kind also serves the PCB122 key: the key handed to Parse, not the kind, settles whether the
// port is COM1 or COM2.
const door::DropFileKind& kPcb12 = testing_support::KindOf("PCB121");
const door::DropFileKind& kPcb14 = testing_support::KindOf("PCB14");

/// A record of blanks with texts put at offsets.
std::string Record(std::initializer_list<std::pair<int, std::string>> texts, size_t length = 128) {
  std::string record(length, ' ');
  // Each text replaces as many bytes as it has, so the record keeps its length as long as the
  // texts fit inside it.
  for (const auto& [offset, text] : texts) record.replace(static_cast<size_t>(offset), text.size(), text);
  return record;
}

// Low byte first, as the record stores it: 10 becomes the bytes 0A 00, and 32767 becomes FF 7F.
std::string Int16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Real(float v) {
  // Shifting the bit pattern, rather than copying memory, gives the low byte first whatever the
  // byte order of the machine.
  uint32_t bits = std::bit_cast<uint32_t>(v);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}
/// A PCBoard 14 caller on COM1 at 2400, 30 minutes, node 1.
std::string Pcb14(std::initializer_list<std::pair<int, std::string>> changes = {}) {
  // The two minutes figures differ on purpose: the 10 at offset 78 is raised at exit, and the 30
  // at offset 109 is the time the reader takes. A mix-up of the two would show.
  std::string record = Record({{4, "-1"}, {6, "0 "}, {11, "Y"}, {13, "2400 "}, {18, "2400 "}, {40, "PASSWORD1234"},
                               {78, Int16(10)}, {84, "JOHN SMITH"}, {109, Int16(30)}, {111, std::string(1, '\1')},
                               {121, std::string("\1\2\3\4", 4)}, {125, "1"}});
  // A change covers only its own length, so a shorter text leaves the tail of the default behind.
  // That is why a zero speed is given as "0" with four blanks, which clears all of "2400".
  for (const auto& [offset, text] : changes) record.replace(static_cast<size_t>(offset), text.size(), text);
  return record;
}

// The changes are laid over the default record, and the other members are the values expected
// after reading. The reader sets data bits only for a "7", so an expected 8 is the value the
// context already had.
struct Pcb14Case {
  const char* name;
  std::vector<std::pair<int, std::string>> changes;
  int32_t speed;
  float port;
  std::string port_name;
  float graphics;
  float data_bits;
};

class Pcb14Read : public testing::TestWithParam<Pcb14Case> {};

TEST_P(Pcb14Read, WorksOutTheLine) {
  const Pcb14Case& c = GetParam();
  std::string record = Pcb14();
  for (const auto& [offset, text] : c.changes) record.replace(static_cast<size_t>(offset), text.size(), text);
  auto p = Parse(kPcb14, record, "PCB14");
  // A fault stops the test here, since the fields below mean little after a failed read.
  ASSERT_EQ(p.fault, "");
  EXPECT_EQ(p.ctx.ConnectSpeed, c.speed);
  EXPECT_EQ(p.ctx.ComPortNumber, c.port);
  EXPECT_EQ(p.ctx.ComPortName, c.port_name);
  EXPECT_EQ(p.ctx.GraphicsMode, c.graphics);
  EXPECT_EQ(p.ctx.DataBits, c.data_bits);
}

// The port number is 1 for COM1: and 2 for other names, so COM3: expects 2. With a "0" or a blank
// as the port digit the call becomes local: the port turns to 0 and the speed to 1, over the 2400
// still in the record. An "L" in the second speed also gives speed 1 but leaves the port as it
// was.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pcb14Read,
    testing::Values(Pcb14Case{"Remote", {}, 2400, 1, "COM1:", 1, 8},
                    Pcb14Case{"LocalByTheSecondSpeed", {{13, "0    "}, {18, "Local"}}, 1, 1, "COM1:", 1, 8},
                    Pcb14Case{"SecondSpeedWhenTheFirstIsZero", {{13, "0    "}, {18, "9600 "}}, 9600, 1, "COM1:", 1, 8},
                    Pcb14Case{"SevenDataBits", {{11, "7"}}, 2400, 1, "COM1:", 0, 7},
                    Pcb14Case{"PlainText", {{11, "N"}}, 2400, 1, "COM1:", 0, 8},
                    Pcb14Case{"OnlyCom1IsPortOne", {{125, "3"}}, 2400, 2, "COM3:", 1, 8},
                    Pcb14Case{"Com2", {{125, "2"}}, 2400, 2, "COM2:", 1, 8},
                    Pcb14Case{"Com0IsLocal", {{125, "0"}}, 1, 0, "COM0:", 1, 8},
                    Pcb14Case{"NoPortDigitIsLocal", {{125, " "}}, 1, 0, "COM :", 1, 8}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Pcb14Read, CallerFlagsAndTime) {
  auto p = Parse(kPcb14, Pcb14({{8, "N"}}), "PCB14");
  EXPECT_EQ(p.ctx.CallerName, "JOHN SMITH");
  EXPECT_EQ(p.ctx.MinutesAllowed, 30);
  EXPECT_EQ(p.ctx.NodeNumber, 1);
  EXPECT_EQ(p.ctx.PageBellOn, -1);
  EXPECT_EQ(p.ctx.CallerAlarmOn, 0);
  EXPECT_EQ(p.ctx.SysopNextFlag, -1);
  EXPECT_EQ(p.ctx.ExitToDosFlag, 0);
  // N and X share one byte, so the second flag needs a record of its own.
  EXPECT_EQ(Parse(kPcb14, Pcb14({{8, "X"}}), "PCB14").ctx.ExitToDosFlag, -1);
}

TEST(Pcb14Read, SynchronetTelnetCaller) {
  auto p = Parse(kPcb14, Fixture("PCBOARD-144-TELNET.SYS"), "PCB14");
  ASSERT_EQ(p.fault, "");
  EXPECT_EQ(p.ctx.ConnectSpeed, 38400);
  EXPECT_EQ(p.ctx.ComPortName, "COM1:");
  EXPECT_EQ(p.ctx.ComPortNumber, 1);
  EXPECT_EQ(p.ctx.CallerName, "KAI NAKAMURA");
  EXPECT_EQ(p.ctx.NodeNumber, 4);
  EXPECT_EQ(p.ctx.GraphicsMode, 1);
  EXPECT_EQ(p.ctx.PageBellOn, -1);
  EXPECT_EQ(p.ctx.SysopNextFlag, 0);
}

TEST(PcbRead, ShorterThanARecord) {
  // The length is checked against the whole record, so 100 bytes are refused although the caller's
  // name at offset 84 would still be there. An empty file gets the same message with a count of 0.
  EXPECT_EQ(Parse(kPcb14, Pcb14().substr(0, 100), "PCB14").fault, "is too short: 100 of the 128 bytes of its record");
  EXPECT_EQ(Parse(kPcb12, "", "PCB121").fault, "is too short: 0 of the 128 bytes of its record");
}

/// A PCBoard 12 caller at 2400 with an hour.
std::string Pcb12(std::initializer_list<std::pair<int, std::string>> changes = {}) {
  std::string record =
      Record({{4, "0 "}, {6, "-1"}, {8, "  "}, {10, "2400"}, {14, "MARY JONES"}, {56, "Y "}, {76, Real(3600)}});
  for (const auto& [offset, text] : changes) record.replace(static_cast<size_t>(offset), text.size(), text);
  return record;
}

TEST(Pcb12Read, FieldsAndPortFromTheTypeKey) {
  auto p = Parse(kPcb12, Pcb12(), "PCB121");
  ASSERT_EQ(p.fault, "");
  EXPECT_EQ(p.ctx.ConnectSpeed, 2400);
  EXPECT_EQ(p.ctx.ComPortName, "COM1:");
  EXPECT_EQ(p.ctx.ComPortNumber, 1);
  EXPECT_EQ(p.ctx.CallerName, "MARY JONES");
  EXPECT_EQ(p.ctx.GraphicsMode, 1);
  EXPECT_EQ(p.ctx.MinutesAllowed, 60);
  EXPECT_EQ(p.ctx.PageBellOn, 0);
  EXPECT_EQ(p.ctx.CallerAlarmOn, -1);
  // The PCBoard 12 layout has no node field, so the number stays at 0.
  EXPECT_EQ(p.ctx.NodeNumber, 0);

  // An "L" at offset 10 makes the speed 1 whatever follows it, while the port still comes from the
  // key. 2999 seconds are 49.98 minutes, cut to 49.
  auto com2 = Parse(kPcb12, Pcb12({{10, "L   "}, {56, "N "}, {76, Real(2999)}}), "PCB122");
  EXPECT_EQ(com2.ctx.ComPortName, "COM2:");
  EXPECT_EQ(com2.ctx.ComPortNumber, 2);
  EXPECT_EQ(com2.ctx.ConnectSpeed, 1);
  EXPECT_EQ(com2.ctx.GraphicsMode, 0);
  EXPECT_EQ(com2.ctx.MinutesAllowed, 49);  // the fraction of a minute is dropped
}

TEST(Pcb12Read, CallFlagAtOffset8) {
  struct Case {
    std::string flag;
    float sysop_next, exit_to_dos;
  };
  for (const Case& c : {Case{"N ", -1, 0}, Case{"X ", 0, -1}, Case{"  ", 0, 0}}) {
    auto p = Parse(kPcb12, Pcb12({{8, c.flag}}), "PCB121");
    EXPECT_EQ(p.ctx.SysopNextFlag, c.sysop_next) << c.flag;
    EXPECT_EQ(p.ctx.ExitToDosFlag, c.exit_to_dos) << c.flag;
  }
}

TEST(Pcb12Write, SecondsLeftFlagsInPlace) {
  struct Case {
    float minutes_left, credited;
    float page_bell, alarm, sysop_next, exit_to_dos;
    float seconds;
    std::string flags;  // offsets 4 to 9
  };
  // The minutes left hold those credited: 25 left of which 5 were credited give 25 minutes.
  for (const Case& c : {Case{25, 5, -1, 0, 0, 0, 1500, "-10   "}, Case{0, 5, 0, -1, -1, 0, 0, "0 -1N "},
                        Case{12, 0, 0, 0, -1, -1, 720, "0 0 X "}, Case{-3, 0, 0, 0, 0, 0, 0, "0 0   "}}) {
    std::string original = Pcb12();
    auto p = Parse(kPcb12, original, "PCB121");
    // These are set after the read, as a call would change them, so the written record must follow
    // the context and not the start-up bytes.
    p.ctx.MinutesCredited = c.credited;
    p.ctx.PageBellOn = c.page_bell;
    p.ctx.CallerAlarmOn = c.alarm;
    p.ctx.SysopNextFlag = c.sysop_next;
    p.ctx.ExitToDosFlag = c.exit_to_dos;
    std::string written = WriteBack(kPcb12, p, original, c.minutes_left);
    ASSERT_EQ(written.size(), 128u);
    EXPECT_EQ(pc::GetLittleEndian<float>(written, 76), c.seconds);
    // Writing back also updates the context: the time left is set, with negatives raised to 0,
    // before the seconds are worked out from it.
    EXPECT_EQ(p.ctx.TimeLeft, c.seconds / 60);
    EXPECT_EQ(written.substr(4, 6), c.flags);
    std::string expected = original;
    expected.replace(4, 6, c.flags);
    expected.replace(76, 4, Real(c.seconds));
    EXPECT_EQ(written, expected);  // every other byte as it was
  }
}

TEST(Pcb14Write, MinutesRaisedByTheCreditKeptFieldsPutBack) {
  std::string original = Pcb14();
  auto p = Parse(kPcb14, original, "PCB14");
  p.ctx.MinutesCredited = 5;
  p.ctx.SysopNextFlag = -1;
  p.ctx.CallerAlarmOn = -1;
  // The record at exit: another program changed the kept fields meanwhile.
  std::string at_exit = original;
  at_exit.replace(40, 12, "CHANGED     ");
  at_exit.replace(121, 4, "ABCD");
  std::string written = WriteBack(kPcb14, p, at_exit, 3);
  // Built from the start-up record, not the one at exit: the bytes at 40 and 121 must return to
  // what was first read, undoing the other program's changes.
  std::string expected = original;
  expected.replace(6, 2, "-1");
  expected.replace(8, 1, "N");
  expected.replace(78, 2, Int16(15));  // 10 and 5 credited; the minutes left are not written
  EXPECT_EQ(written, expected);
}

TEST(Pcb14Write, MinutesHeldWithinSixteenBits) {
  std::string original = Pcb14({{78, Int16(32760)}});
  auto p = Parse(kPcb14, original, "PCB14");
  p.ctx.MinutesCredited = 20;
  // 32760 and 20 make 32780, which would wrap to -32756 in 16 bits; the field holds the largest
  // value instead.
  EXPECT_EQ(WriteBack(kPcb14, p, original, 0).substr(78, 2), Int16(32767));
}

TEST(PcbRoundTrip, SynchronetFileKeepsItsLengthAndItsBytes) {
  std::string original = Fixture("PCBOARD-144-TELNET.SYS");
  ASSERT_EQ(original.size(), 144u);
  auto p = Parse(kPcb14, original, "PCB14");
  std::string expected = original;
  expected.replace(6, 2, "0 ");  // the alarm flag " 0" in the flag text form
  // The 78 minutes left have no effect on this layout, which writes the board's own figure plus
  // the credit. Nothing was credited, so that figure comes back unchanged.
  EXPECT_EQ(WriteBack(kPcb14, p, original, 78), expected);
}

TEST(PcbRoundTrip, PcBoard12FileComesBackAsItWas) {
  // Flags in their written forms and the hour left: nothing to change.
  std::string original = testing_support::ReadFile(testing_support::SourcePath("examples/pcboard12-com1/PCBOARD.SYS"));
  auto p = Parse(kPcb12, original, "PCB121");
  // Passing the minutes allowed as the minutes left restores the seconds only when they were whole
  // minutes: 3600 gives 60 and 3600 again, but 2999 would come back as 2940.
  EXPECT_EQ(WriteBack(kPcb12, p, original, p.ctx.MinutesAllowed), original);
}

}  // namespace
