// CALLINFO.BBS of Wildcat: 29 text lines, one value to a line. Wildcat 2
// writes more (36 lines). The write-back writes its 28, then the port line
// and every line after it as they were, so the board keeps its lines and the
// file can be read again.

#include "door/drop_file.h"
#include "door/drop_text.h"

namespace door {

namespace {

using K = Kind;
using T = Take;

// Each row starts with the number of its line in the file, counted from 1. A row with a null
// action leaves the context alone; its value is only kept, and the number before the action is the
// width it is written back at: 24 pads "Springfield, IL" with nine blanks.
constexpr TextField kFields[] = {
    {1, T::kItem, K::kText, 0, [](DoorContext& c, const ReadValue& v) { c.CallerName = v.text; }},
    {2, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) {
       // The speed code; any other code leaves the speed as it was.
       if (v.number == 0) c.ConnectSpeed = 2400;
       if (v.number == 1) c.ConnectSpeed = 300;
       if (v.number == 2) c.ConnectSpeed = 1200;
       // A local caller's file can hold code 3 too: 9600 is set here first, and work_out then
       // replaces it.
       if (v.number == 3) c.ConnectSpeed = 9600;
     }},
    {3, T::kLine, K::kText, 24, nullptr},
    {4, T::kItem, K::kInt16, 0, nullptr},
    {5, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.MinutesAllowed = static_cast<float>(v.number); }},
    {6, T::kItem, K::kText, 0, [](DoorContext& c, const ReadValue& v) { c.GraphicsMode = v.text == "COLOR" ? 1 : 0; }},
    {7, T::kItem, K::kText, 12, nullptr},
    {8, T::kItem, K::kNumber, 0, nullptr},
    {9, T::kItem, K::kInt16, 0, nullptr},
    {10, T::kItem, K::kText, 5, nullptr},
    {11, T::kItem, K::kText, 5, nullptr},
    {12, T::kItem, K::kText, 50, nullptr},
    {13, T::kItem, K::kInt16, 0, nullptr},
    {14, T::kItem, K::kDouble, 0, nullptr},
    {15, T::kItem, K::kDouble, 0, nullptr},
    {16, T::kItem, K::kDouble, 0, nullptr},
    {17, T::kItem, K::kText, 13, nullptr},
    {18, T::kItem, K::kText, 20, nullptr},
    // NOVICE or EXPERT; written back from the text read.
    {19, T::kItem, K::kText, 0, nullptr},
    {20, T::kItem, K::kText, 5, nullptr},
    {21, T::kItem, K::kText, 10, nullptr},
    {22, T::kItem, K::kInt16, 0, nullptr},
    {23, T::kItem, K::kInt16, 0, nullptr},
    {24, T::kItem, K::kInt16, 0, nullptr},
    {25, T::kItem, K::kInt16, 0, nullptr},
    {26, T::kItem, K::kInt16, 0, nullptr},
    {27, T::kItem, K::kText, 0, [](DoorContext& c, const ReadValue& v) { c.DataBits = v.text == "7" ? 7 : 8; }},
    {28, T::kItem, K::kText, 0, nullptr},
    {29, T::kItem, K::kText, 0,
     [](DoorContext& c, const ReadValue& v) {
       // Only the last character counts, so "COM2" gives 2. The empty test must come first: size()
       // - 1 would wrap on empty text and substr would throw.
       c.ComPortNumber = v.text.empty() ? 0 : static_cast<float>(TextValue(v.text.substr(v.text.size() - 1)));
     }},
};

// An entry's place in this table is its line in the file, so entries cannot be moved or dropped
// without shifting what follows. Made lines take their text from the call as it stands at exit;
// Kept lines repeat what was read. There are 29 entries, as many as the reader has fields, which
// is what lets a written file be read again.
constexpr TextLine kLines[] = {
    Made([](const ExitFacts& f) { return f.ctx.CallerName; }),
    Now(2),
    Kept(3),
    Kept(4),
    Made([](const ExitFacts& f) { return AsNumber(f.minutes_left); }),
    Made([](const ExitFacts& f) -> std::string { return f.ctx.GraphicsMode == 1 ? "COLOR" : "MONO"; }),
    Kept(7),
    Kept(8),
    Kept(9),
    Kept(10),
    Kept(11),
    Kept(12),
    Kept(13),
    Kept(14),
    Kept(15),
    Kept(16),
    Kept(17),
    Kept(18),
    Made([](const ExitFacts& f) -> std::string {
      // The size test guards at(19) when nothing was kept, as after a failed read; the line is
      // then EXPERT. So is any level text other than NOVICE.
      return f.kept.values.size() >= 19 && f.kept.at(19).text == "NOVICE" ? "NOVICE" : "EXPERT";
    }),
    Kept(20),
    Kept(21),
    Kept(22),
    Kept(23),
    Kept(24),
    Kept(25),
    Kept(26),
    Made([](const ExitFacts& f) { return NumberText(f.ctx.DataBits); }),
    Made([](const ExitFacts& f) -> std::string { return f.ctx.ConnectSpeed != 1 ? "REMOTE" : "LOCAL"; }),
    KeptAsRead(29),
};

}  // namespace

// Named by its row of the BBS-type table (bbs_type.cpp).
extern const DropFileKind kCallInfo{
    .name = "CALLINFO.BBS",
    .fields = kFields,
    .reread = 7,
    .lines = kLines,
    .keep_trailing = true,
    .work_out =
        [](DoorContext& c, const KeptValues& kept) {
          if (kept.at(28).text == "LOCAL") MakeLocal(c);
        },
    .remaining = NoFlagsOnNodeOne,
};

}  // namespace door
