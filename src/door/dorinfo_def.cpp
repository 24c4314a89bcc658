// DORINFO1.DEF of RBBS and many other boards: 12 text lines, one value to a
// line. Other boards add lines (a 13th "-1"); those go back as they were.

#include "door/drop_file.h"
#include "door/drop_text.h"

namespace door {

namespace {

using K = Kind;
using T = Take;

constexpr TextField kFields[] = {
    {1, T::kLine, K::kText, 0, nullptr},
    {2, T::kLine, K::kText, 0, nullptr},
    {3, T::kLine, K::kText, 0, nullptr},
    {4, T::kLine, K::kText, 0,
     [](DoorContext& c, const ReadValue& v) { c.ComPortNumber = static_cast<float>(TextValue(CharAt(v.text, 3))); }},
    {5, T::kLine, K::kText, 0, nullptr},
    {6, T::kItem, K::kNumber, 0, nullptr},
    {7, T::kLine, K::kText, 0, nullptr},
    {8, T::kLine, K::kText, 0, nullptr},
    {9, T::kLine, K::kText, 24, nullptr},
    {10, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.GraphicsMode = static_cast<float>(v.number); }},
    {11, T::kItem, K::kInt16, 0, nullptr},
    {12, T::kItem, K::kNumber, 0,
     [](DoorContext& c, const ReadValue& v) { c.MinutesAllowed = static_cast<float>(v.number); }},
};

constexpr TextLine kLines[] = {
    Now(1), Now(2), Now(3),  Now(4),  Now(5),  Now(6),
    Now(7), Now(8), Kept(9), Now(10), Kept(11), Made([](const ExitFacts& f) { return AsNumber(f.minutes_left); }),
};

/// Speed and data bits from a line such as "2400 BAUD,N,8,1": the speed
/// before the first blank, the data bits eight characters after it. Boards
/// that write "BAUD-R" move the data bits by two; then they are the value
/// after the second comma. A line without a blank is the speed alone.
void WorkOutLine(DoorContext& c, const std::string& line) {
  size_t blank = line.find(' ');
  c.ConnectSpeed = WholeNumber(TextValue(line.substr(0, blank)));
  if (blank != std::string::npos) c.DataBits = static_cast<float>(TextValue(CharAt(line, blank + 8)));
  if (c.DataBits != 7 && c.DataBits != 8) {
    size_t first = line.find(',', blank == std::string::npos ? 0 : blank);
    size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    if (second != std::string::npos) c.DataBits = static_cast<float>(TextValue(line.substr(second + 1)));
  }
}

}  // namespace

// Named by its row of the BBS-type table (bbs_type.cpp).
extern const DropFileKind kDorInfo{
    .name = "DORINFO1.DEF",
    .fields = kFields,
    .reread = 10,
    .lines = kLines,
    .keep_trailing = true,
    .work_out =
        [](DoorContext& c, const KeptValues& kept) {
          WorkOutLine(c, kept.at(5).text);
          c.CallerName = kept.at(7).text + " " + kept.at(8).text;
          if (c.ConnectSpeed == 0) MakeLocal(c);
        },
    .remaining = NoFlagsOnNodeOne,
};

}  // namespace door
