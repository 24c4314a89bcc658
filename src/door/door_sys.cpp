// DOOR.SYS: thirty text lines, one value to a line. Modern boards write more
// (52 lines); the lines after the thirtieth go back as they were. So does
// every line the door did not change, byte for byte: boards give the lines
// other widths and meanings than the thirty fields read here (line 21 is the
// page length, line 26 the caller's record number), and one cut or padded to
// a field would change what the board reads back. A value the door changed
// is written in the form its line had (Y/N stays Y/N, " 45 " stays spaced).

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
     [](DoorContext& c, const ReadValue& v) { c.PageBellOn = FlagValue(v); }},
    {9, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.CallerAlarmOn = FlagValue(v); }},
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

/// Line 20 as the door's facts give it: NG for any line format but 7E's.
std::string GraphicsLine(const ExitFacts& f) {
  if (f.ctx.GraphicsMode == 1) return "GR";
  return f.ctx.DataBits == 7 ? "7E" : "NG";
}

constexpr TextLine kLines[] = {
    NowAsRead(1),
    NowAsRead(2),
    // DataBits is line 3 as it stands at exit.
    NowAsRead(3),
    Made([](const ExitFacts& f) { return InFormOf(KeptLine(f, 4).line, f.ctx.NodeNumber); }),
    NowAsRead(5),
    KeptAsRead(6),
    KeptAsRead(7),
    Made([](const ExitFacts& f) { return InFormOf(KeptLine(f, 8).line, f.ctx.PageBellOn); }),
    Made([](const ExitFacts& f) { return InFormOf(KeptLine(f, 9).line, f.ctx.CallerAlarmOn); }),
    Made([](const ExitFacts& f) {
      const ReadValue& read = KeptLine(f, 10);
      return f.ctx.CallerName == read.text ? read.line : f.ctx.CallerName;
    }),
    KeptAsRead(11),
    KeptAsRead(12),
    KeptAsRead(13),
    KeptAsRead(14),
    KeptAsRead(15),
    KeptAsRead(16),
    KeptAsRead(17),
    Made([](const ExitFacts& f) { return InFormOf(KeptLine(f, 18).line, f.minutes_left * 60); }),
    Made([](const ExitFacts& f) { return InFormOf(KeptLine(f, 19).line, f.minutes_left); }),
    // Always a line here, so the file keeps its thirty; the line as read while
    // the graphics mode is the one it gave.
    Made([](const ExitFacts& f) -> std::string {
      const ReadValue& read = KeptLine(f, 20);
      return f.ctx.GraphicsMode == (read.text == "GR" ? 1 : 0) ? read.line : GraphicsLine(f);
    }),
    KeptAsRead(21),
    KeptAsRead(22),
    KeptAsRead(23),
    KeptAsRead(24),
    KeptAsRead(25),
    KeptAsRead(26),
    KeptAsRead(27),
    KeptAsRead(28),
    KeptAsRead(29),
    KeptAsRead(30),
};

}  // namespace

// Named by its row of the BBS-type table (bbs_type.cpp).
extern const DropFileKind kDoorSys{
    .name = "DOOR.SYS",
    .fields = kFields,
    .reread = 5,
    .lines = kLines,
    .keep_trailing = true,
    // The line format is read again at exit, into DataBits.
    .at_exit = [](const ExitFacts& f) { f.ctx.DataBits = static_cast<float>(f.now[2].number); },
};

}  // namespace door
