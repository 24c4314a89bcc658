// DOOR32.SYS, the drop file of today's boards: eleven text lines, one value
// to a line. It says how the caller reaches the door (a comm type and the
// descriptor the board hands over) besides who he is. No board reads it
// back, so the door writes nothing into it at exit.

#include "door/drop_file.h"
#include "pc/text.h"

namespace door {

namespace {

using K = Kind;
using T = Take;

constexpr int kCommLine = 1;
constexpr int kHandleLine = 2;
constexpr int kBaudLine = 3;
constexpr int kRealNameLine = 6;
constexpr int kAliasLine = 7;

/// The speed a call gets when the board gives none (0: a telnet caller).
constexpr int32_t kUnknownSpeed = 38400;

constexpr TextField kFields[] = {
    {1, T::kItem, K::kNumber, 0, nullptr},  // comm type: 0 local, 1 serial, 2 telnet
    {2, T::kItem, K::kInt32, 0, nullptr},   // the comm or socket handle
    {3, T::kItem, K::kInt32, 0, nullptr},   // baud rate
    {4, T::kLine, K::kText, 0, nullptr},    // BBS software and version
    {5, T::kItem, K::kNumber, 0, nullptr},  // user record number
    {6, T::kLine, K::kText, 0, nullptr},    // real name
    {7, T::kLine, K::kText, 0, nullptr},    // handle or alias
    {8, T::kItem, K::kNumber, 0, nullptr},  // security level
    {9, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.MinutesAllowed = static_cast<float>(v.number); }},
    // Emulation: 0 ASCII; ANSI, Avatar, RIP and the rest all take ANSI colour.
    {10, T::kItem, K::kNumber, 0, [](DoorContext& c, const ReadValue& v) { c.GraphicsMode = v.number == 0 ? 0 : 1; }},
    {11, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.NodeNumber = static_cast<float>(v.number); }},
};

/// A caller on COM1 at the board's speed.
void CallOnCom1(DoorContext& c, const KeptValues& kept) {
  int32_t baud = WholeNumber(kept.at(kBaudLine).number);
  c.ConnectSpeed = baud > 1 ? baud : kUnknownSpeed;
  c.ComPortNumber = 1;
}

int CommType(const KeptValues& kept) { return WholeNumber(kept.at(kCommLine).number); }

/// A comm type that is not a number says nothing of the line: read as 0, it
/// would leave a caller waiting while the door plays locally.
std::string CommTypeRefusal(const KeptValues& kept) {
  if (IsNumberText(kept.at(kCommLine).text)) return {};
  return "line " + std::to_string(kCommLine) + ", the comm type, is not a number";
}

}  // namespace

// Named by its row of the BBS-type table (bbs_type.cpp).
extern const DropFileKind kDoor32{
    .name = "DOOR32.SYS",
    .fields = kFields,
    .refusal = CommTypeRefusal,
    .work_out =
        [](DoorContext& c, const KeptValues& kept) {
          std::string name(pc::Trimmed(kept.at(kRealNameLine).text));
          c.CallerName = name.empty() ? std::string(pc::Trimmed(kept.at(kAliasLine).text)) : name;
          if (CommType(kept) == 0) {
            MakeLocal(c);
          } else {
            CallOnCom1(c, kept);
          }
        },
    // Comm type 0 is also what a board that runs its doors on stdio writes:
    // with a line cabled to COM1, the caller is there.
    .com1_cabled = CallOnCom1,
    .handed_line =
        [](const KeptValues& kept) {
          return HandedLine{CommType(kept), WholeNumber(kept.at(kHandleLine).number), kCommLine, kHandleLine};
        },
    .written_back = false,
};

}  // namespace door
