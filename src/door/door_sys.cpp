// DOOR.SYS: thirty text lines, one value to a line. Modern boards write more
// (52 lines); the lines after the thirtieth go back as they were.

#include "door/door.h"
#include "door/drop_file.h"
#include "door/drop_text.h"

namespace door {

namespace {

using K = Kind;
using T = Take;

constexpr TextField kFields[] = {
    // Line 1, 2 and 5 are applied in this order: a COM0 port stays local.
    {1, T::kItem, K::kText, 0,
     [](DoorContext& c, const ReadValue& v) {
       c.ComPortNumber = static_cast<float>(TextValue(CharAt(v.text, 3)));
       if (v.text.compare(0, 4, "COM0") == 0) MakeLocal(c);
     }},
    {2, T::kItem, K::kInt32, 0,
     [](DoorContext& c, const ReadValue& v) {
       if (c.ConnectSpeed != 1) c.ConnectSpeed = WholeNumber(v.number);
     }},
    {3, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.DataBits = static_cast<float>(v.number); }},
    {4, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.NodeNumber = static_cast<float>(v.number); }},
    {5, T::kItem, K::kText, 0,
     [](DoorContext& c, const ReadValue& v) {
       if (c.ConnectSpeed != 1 && v.text == "Y") c.ConnectSpeed = 19200;
     }},
    {6, T::kItem, K::kNumber, 0, nullptr},
    {7, T::kItem, K::kNumber, 0, nullptr},
    {8, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.PageBellOn = static_cast<float>(v.number); }},
    {9, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.CallerAlarmOn = static_cast<float>(v.number); }},
    {10, T::kItem, K::kText, 0, [](DoorContext& c, const ReadValue& v) { c.CallerName = v.text; }},
    // The caller's city is taken whole: it may hold a comma.
    {11, T::kLine, K::kText, 24, nullptr},
    {12, T::kItem, K::kText, 13, nullptr},
    {13, T::kItem, K::kText, 13, nullptr},
    {14, T::kItem, K::kText, 12, nullptr},
    {15, T::kItem, K::kInt16, 0, nullptr},
    {16, T::kItem, K::kInt16, 0, nullptr},
    {17, T::kItem, K::kText, 20, nullptr},
    {18, T::kItem, K::kNumber, 0, nullptr},
    {19, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.MinutesAllowed = static_cast<float>(v.number); }},
    {20, T::kItem, K::kText, 0, [](DoorContext& c, const ReadValue& v) { c.GraphicsMode = v.text == "GR" ? 1 : 0; }},
    {21, T::kItem, K::kText, 1, nullptr},
    {22, T::kItem, K::kText, 50, nullptr},
    {23, T::kItem, K::kInt16, 0, nullptr},
    {24, T::kItem, K::kText, 10, nullptr},
    {25, T::kItem, K::kNumber, 0, nullptr},
    {26, T::kItem, K::kText, 5, nullptr},
    {27, T::kItem, K::kInt16, 0, nullptr},
    {28, T::kItem, K::kInt16, 0, nullptr},
    {29, T::kItem, K::kDouble, 0, nullptr},
    {30, T::kItem, K::kDouble, 0, nullptr},
};

constexpr TextLine kLines[] = {
    Now(1),
    Now(2),
    Made([](const ExitFacts& f) { return AsNumber(f.ctx.DataBits); }),
    Made([](const ExitFacts& f) { return AsNumber(f.ctx.NodeNumber); }),
    Now(5),
    Kept(6),
    Kept(7),
    Made([](const ExitFacts& f) { return AsNumber(f.ctx.PageBellOn); }),
    Made([](const ExitFacts& f) { return AsNumber(f.ctx.CallerAlarmOn); }),
    Made([](const ExitFacts& f) { return f.ctx.CallerName; }),
    Kept(11),
    Kept(12),
    Kept(13),
    Kept(14),
    Kept(15),
    Kept(16),
    Kept(17),
    Made([](const ExitFacts& f) { return AsNumber(f.minutes_left * 60); }),
    Made([](const ExitFacts& f) { return AsNumber(f.minutes_left); }),
    // Always a line here, so the file keeps its thirty: NG for any other line format.
    Made([](const ExitFacts& f) -> std::string {
      if (f.ctx.GraphicsMode == 1) return "GR";
      return f.ctx.DataBits == 7 ? "7E" : "NG";
    }),
    Kept(21),
    Kept(22),
    Kept(23),
    Kept(24),
    Kept(25),
    Kept(26),
    Kept(27),
    Kept(28),
    Kept(29),
    Kept(30),
};

}  // namespace

const DropFileKind kDoorSys{
    .name = "DOOR.SYS",
    .fields = kFields,
    .reread = 5,
    .lines = kLines,
    .keep_trailing = true,
    // The line format is read again at exit, into DataBits.
    .at_exit = [](const ExitFacts& f) { f.ctx.DataBits = static_cast<float>(f.now[2].number); },
};

void Door::ReadDoorSys() { ReadDropFile(kDoorSys); }
void Door::WriteDoorSys() { WriteDropFile(kDoorSys); }

}  // namespace door
