// PCBOARD.SYS of PCBoard 12 and 14: one 128-byte binary record. Boards that
// write a longer file (Synchronet writes 144 bytes) keep the bytes after it.

#include <cmath>

#include "door/drop_file.h"
#include "door/drop_text.h"
#include "pc/text.h"

namespace door {

namespace {

ReadValue Text(std::string text) { return {{}, std::move(text), 0}; }
ReadValue Number(double number) { return {{}, {}, number}; }

/// A name field without its padding: trailing blanks, and the NUL bytes
/// some boards leave in fields they do not fill.
std::string TrimmedName(std::string_view name) {
  // The explicit length of 2 keeps the NUL in the set of trimmed characters: a view made from the
  // bare literal would end at that NUL and trim blanks only.
  return std::string(pc::TrimmedRight(name, std::string_view(" \0", 2)));
}

/// The kept bytes of a field, from the record read at start-up.
ReadValue KeptField(const ExitFacts& f, BinaryField field) {
  // A start-up record shorter than kRecordLength cannot supply the field, so the record at exit is
  // used and the put writes back the bytes already there.
  std::string_view record = f.kept.record.size() >= kRecordLength ? std::string_view(f.kept.record) : f.record;
  return ReadField(record, field);
}

// Only the exact name "COM1:" gives port 1; other names, "COM3:" included, give 2 until
// LocalForNoPort has had its turn. That call can replace the speed as well as the port (port digit
// "0" ends as port 0, speed 1), so ConnectSpeed must be set before this runs.
void SetPortNumber(DoorContext& c) {
  c.ComPortNumber = c.ComPortName == "COM1:" ? 1 : 2;
  LocalForNoPort(c);
}

void UsePageBell(DoorContext& c, const ReadValue& v) { c.PageBellOn = static_cast<float>(v.number); }
void UseCallerAlarm(DoorContext& c, const ReadValue& v) { c.CallerAlarmOn = static_cast<float>(v.number); }
// Only the first character counts, so the two-byte field of PCBoard 12 and the one-byte field of
// PCBoard 14 share this setter. Other letters leave both flags as they were.
void UseCallFlag(DoorContext& c, const ReadValue& v) {
  if (v.text.compare(0, 1, "N") == 0) c.SysopNextFlag = -1;
  if (v.text.compare(0, 1, "X") == 0) c.ExitToDosFlag = -1;
}
void UseCallerName(DoorContext& c, const ReadValue& v) { c.CallerName = TrimmedName(v.text); }

ReadValue PageBellText(const ExitFacts& f) { return Text(FlagText(f.ctx.PageBellOn)); }
ReadValue CallerAlarmText(const ExitFacts& f) { return Text(FlagText(f.ctx.CallerAlarmOn)); }
/// X wins over N.
std::string CallFlagLetter(const DoorContext& c) {
  if (c.ExitToDosFlag == -1) return "X";
  if (c.SysopNextFlag == -1) return "N";
  // With neither flag set, the blank overwrites a letter still standing in the field.
  return " ";
}

// --- PCBoard 12 ---

constexpr BinaryField kPcb12Speed{10, 4, Bin::kText};
// Seconds in the file, minutes in the context: reading divides by 60 and drops the fraction (2999
// gives 49), writing multiplies TimeLeft by 60.
constexpr BinaryField kPcb12Seconds{76, 4, Bin::kReal};

constexpr RecordField kPcb12Fields[] = {
    {{4, 2, Bin::kNumberText}, UsePageBell},
    {{6, 2, Bin::kNumberText}, UseCallerAlarm},
    {{8, 2, Bin::kText}, UseCallFlag},
    {kPcb12Speed, nullptr},
    {{14, 27, Bin::kText}, UseCallerName},
    {{56, 2, Bin::kText}, [](DoorContext& c, const ReadValue& v) { c.GraphicsMode = v.text[0] == 'Y' ? 1 : 0; }},
    {kPcb12Seconds,
     [](DoorContext& c, const ReadValue& v) {
       // A real that is no number gives no minutes.
       c.MinutesAllowed = std::isfinite(v.number) ? static_cast<float>(std::trunc(v.number / 60)) : 0;
     }},
};

// TimeLeft is set by at_exit of kPcb12 before these puts run, so 25 minutes left are written as
// 1500 seconds.
constexpr RecordPut kPcb12Puts[] = {
    {{4, 2, Bin::kText}, PageBellText},
    {{6, 2, Bin::kText}, CallerAlarmText},
    {{8, 2, Bin::kText}, [](const ExitFacts& f) { return Text(CallFlagLetter(f.ctx) + " "); }},
    {kPcb12Seconds, [](const ExitFacts& f) { return Number(f.ctx.TimeLeft * 60); }},
};

// --- PCBoard 14 ---

constexpr BinaryField kPcb14Speed{13, 5, Bin::kNumberText};
// Read as text so that a leading "L" can be seen; the value read still carries a number, which
// work_out uses when the first speed is zero.
constexpr BinaryField kPcb14SecondSpeed{18, 5, Bin::kText};
constexpr BinaryField kPcb14Kept40{40, 12, Bin::kText};
// Absent from the read table: this figure is read only at exit, and MinutesAllowed comes from
// offset 109 instead.
constexpr BinaryField kPcb14Minutes{78, 2, Bin::kInt16};
constexpr BinaryField kPcb14Kept121{121, 4, Bin::kText};
constexpr BinaryField kPcb14Port{125, 1, Bin::kText};

constexpr RecordField kPcb14Fields[] = {
    {{4, 2, Bin::kNumberText}, UsePageBell},
    {{6, 2, Bin::kNumberText}, UseCallerAlarm},
    {{8, 1, Bin::kText}, UseCallFlag},
    {{11, 1, Bin::kText},
     [](DoorContext& c, const ReadValue& v) {
       // One byte serves two settings: "7" means no graphics and seven data bits, which
       // OpenCommPort turns into its other line format. Other values leave DataBits alone.
       c.GraphicsMode = v.text == "Y" ? 1 : 0;
       if (v.text == "7") c.DataBits = 7;
     }},
    {kPcb14Speed, nullptr},
    {kPcb14SecondSpeed, nullptr},
    {kPcb14Kept40, nullptr},
    {{84, 25, Bin::kText}, UseCallerName},
    {{109, 2, Bin::kInt16},
     [](DoorContext& c, const ReadValue& v) { c.MinutesAllowed = static_cast<float>(v.number); }},
    {{111, 1, Bin::kByte}, [](DoorContext& c, const ReadValue& v) { c.NodeNumber = static_cast<float>(v.number); }},
    {kPcb14Kept121, nullptr},
    {kPcb14Port, nullptr},
};

// Two sources are mixed here: the kept fields come from the start-up record and undo changes made
// during the call, while the minutes start from the record at exit and keep them.
constexpr RecordPut kPcb14Puts[] = {
    {kPcb14Kept121, [](const ExitFacts& f) { return KeptField(f, kPcb14Kept121); }},
    {{4, 2, Bin::kText}, PageBellText},
    {{6, 2, Bin::kText}, CallerAlarmText},
    {{8, 1, Bin::kText}, [](const ExitFacts& f) { return Text(CallFlagLetter(f.ctx)); }},
    // The board's minutes figure, from the record as it is at exit, raised by the minutes credited.
    {kPcb14Minutes,
     [](const ExitFacts& f) { return Number(ReadField(f.record, kPcb14Minutes).number + f.ctx.MinutesCredited); }},
    {kPcb14Kept40, [](const ExitFacts& f) { return KeptField(f, kPcb14Kept40); }},
};

}  // namespace

// Named by its row of the BBS-type table (bbs_type.cpp).
extern const DropFileKind kPcb12{
    .name = "PCBOARD.SYS",
    .record_fields = kPcb12Fields,
    .record_puts = kPcb12Puts,
    .work_out =
        [](DoorContext& c, const KeptValues& kept) {
          ReadValue speed = ReadField(kept.record, kPcb12Speed);
          c.ConnectSpeed = speed.text[0] == 'L' ? 1 : WholeNumber(speed.number);
          if (c.BbsType == "PCB121") c.ComPortName = "COM1:";
          if (c.BbsType == "PCB122") c.ComPortName = "COM2:";
          SetPortNumber(c);
        },
    // The minutes left already hold those credited during the call: they
    // are not added a second time.
    .at_exit = [](const ExitFacts& f) { f.ctx.TimeLeft = f.minutes_left < 0 ? 0 : f.minutes_left; },
};

// Named by its row of the BBS-type table (bbs_type.cpp).
extern const DropFileKind kPcb14{
    .name = "PCBOARD.SYS",
    .record_fields = kPcb14Fields,
    .record_puts = kPcb14Puts,
    .work_out =
        [](DoorContext& c, const KeptValues& kept) {
          int32_t speed = WholeNumber(ReadField(kept.record, kPcb14Speed).number);
          ReadValue second = ReadField(kept.record, kPcb14SecondSpeed);
          if (speed == 0) speed = WholeNumber(second.number);
          // An "L" in the second speed wins even over a first speed that is not zero.
          c.ConnectSpeed = second.text[0] == 'L' ? 1 : speed;
          c.ComPortName = "COM" + ReadField(kept.record, kPcb14Port).text + ":";
          SetPortNumber(c);
        },
};

}  // namespace door
