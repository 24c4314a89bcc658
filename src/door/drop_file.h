#pragma once
// Drop files as tables. Each kind of drop file is a DropFileKind: the fields
// its reader takes (a line per value for the text files, offsets in one record
// for PCBOARD.SYS) with what each one sets, the working out after the read,
// and the lines or fields its write-back puts back at exit. Adding a kind is
// one more table file and one more row in the BBS-type table (bbs_type.cpp).
//
// Parsing and formatting work on bytes only, so that tests and fuzzers run
// them without a disk; the Door reads and writes the files around them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/context.h"
#include "door/drop_record.h"
#include "door/kept_values.h"
#include "door/number_text.h"

namespace door {

/// How a value is taken from its line of a text drop file.
enum class Take : uint8_t {
  kLine,  ///< the whole line
  kItem,  ///< the line's first item (ReadItem)
};

/// What a text drop file's value is held as.
enum class Kind : uint8_t {
  kText,    ///< text; with a width, cut or padded to it
  kNumber,  ///< single-precision real
  kDouble,  ///< double-precision real
  kInt16,   ///< whole number of a 16-bit field (held whole, not cut to 16 bits)
  kInt32,   ///< whole number of a 32-bit field
};

/// What a value read sets in the door context; null for a value only kept.
using ValueUse = void (*)(DoorContext&, const ReadValue&);

/// One line of a text drop file: line k of the table is line k of the file.
struct TextField {
  int line;
  Take take;
  Kind kind;
  int width;  ///< for text: the field's width; 0 takes the text as it is
  ValueUse use;
};

/// What a write-back knows at exit.
struct ExitFacts {
  DoorContext& ctx;
  float minutes_left;
  const KeptValues& kept;
  /// A text file: the values read from the file again at exit.
  const std::vector<ReadValue>& now;
  /// PCBOARD.SYS: the record as read at exit.
  std::string_view record;
};

/// A written line made from the door's own facts.
using LineMaker = std::string (*)(const ExitFacts&);

/// The value line `line` held at start-up; an empty one when none was read.
const ReadValue& KeptLine(const ExitFacts& facts, int line);

/// One line a text write-back writes.
struct TextLine {
  enum class From : uint8_t { kKept, kNow, kKeptAsRead, kNowAsRead, kMade };
  From from;
  int line;  ///< kKept and kNow: the line of the value written back in its kind's form
  LineMaker make;
};
constexpr TextLine Kept(int line) { return {TextLine::From::kKept, line, nullptr}; }
constexpr TextLine Now(int line) { return {TextLine::From::kNow, line, nullptr}; }
/// The line exactly as it stood at start-up, or in the file at exit.
constexpr TextLine KeptAsRead(int line) { return {TextLine::From::kKeptAsRead, line, nullptr}; }
constexpr TextLine NowAsRead(int line) { return {TextLine::From::kNowAsRead, line, nullptr}; }
constexpr TextLine Made(LineMaker make) { return {TextLine::From::kMade, 0, make}; }

/// One field a PCBOARD.SYS reader takes.
struct RecordField {
  BinaryField field;
  ValueUse use;
};

/// One field a PCBOARD.SYS write-back puts into the record.
struct RecordPut {
  BinaryField field;
  ReadValue (*make)(const ExitFacts&);
};

/// The line a board handed the caller over on, as its drop file tells it.
struct HandedLine {
  int comm_type = -1;  ///< 0 local, 1 serial, 2 telnet
  int handle = -1;     ///< the comm or socket descriptor
  /// The lines the two stand on, for messages.
  int comm_type_line = 0;
  int handle_line = 0;
};

struct DropFileKind {
  /// The file as messages name it.
  const char* name;
  // A text drop file.
  std::span<const TextField> fields;
  /// How many leading values the write-back reads again from the file at exit.
  int reread = 0;
  std::span<const TextLine> lines;
  /// Lines after those the reader takes go back unchanged after those written.
  bool keep_trailing = false;
  // A PCBOARD.SYS record.
  std::span<const RecordField> record_fields;
  std::span<const RecordPut> record_puts;
  // Steps around the tables, each may be null.
  /// Why the values read make no call the door can take (a DOOR32.SYS comm
  /// type that is not a number), for the sysop's message; empty when they do.
  std::string (*refusal)(const KeptValues&) = nullptr;
  /// Working out after the file is read.
  void (*work_out)(DoorContext&, const KeptValues&) = nullptr;
  /// The fields set after the time bank starts.
  void (*remaining)(DoorContext&) = nullptr;
  /// Door fields the write-back sets before writing.
  void (*at_exit)(const ExitFacts&) = nullptr;
  /// Working out again when a host setting has cabled a line to COM1.
  void (*com1_cabled)(DoorContext&, const KeptValues&) = nullptr;
  /// The line the file says the board handed over, for the host's line
  /// defaults (DOOR32.SYS); null for a kind that names none.
  HandedLine (*handed_line)(const KeptValues&) = nullptr;
  /// False for a file no board reads back: nothing is written at exit.
  bool written_back = true;

  bool is_record() const { return !record_fields.empty(); }
};

/// Reads a drop file's bytes and works out the call into `ctx` (which holds
/// the door's start-up state) and `kept`. Empty when all went well, else what
/// is missing or wrong (a number the door goes by out of range, the kind's
/// own refusal), for the sysop's message.
[[nodiscard]] std::string ParseDropFile(const DropFileKind& kind, std::string_view bytes, DoorContext& ctx,
                                        KeptValues& kept);

/// The drop file's new bytes, from its bytes at exit. A record kind changes the
/// first kRecordLength bytes and keeps the rest. nullopt, with what is missing
/// in `fault`, when the bytes at exit are too short to take the values back.
[[nodiscard]] std::optional<std::string> FormatDropFile(const DropFileKind& kind, std::string_view bytes,
                                                        DoorContext& ctx, const KeptValues& kept, float minutes_left,
                                                        std::string& fault);

/// A value written as a number: its NumberText and one blank.
std::string AsNumber(float value);

/// A number written into the line it was read from, in that line's form: the
/// line itself while it still reads as `value`; else the new digits between
/// the line's own leading and trailing blanks ("45" gives "30", " 45 " gives
/// " 30 "). A line that held Y or N holds Y or N again (-1 is Y), in its own
/// case. A line that held no number gets AsNumber.
std::string InFormOf(const std::string& line, float value);

/// A call flag as a text file holds it: Y is on (-1), N off (0), in either
/// case; any other text is read as a number.
float FlagValue(const ReadValue& value);

/// Local use, nobody on the line: no port to open.
void MakeLocal(DoorContext& ctx);
/// What the kinds that carry no call flags and no node set after the time bank:
/// both flags off, node 1.
void NoFlagsOnNodeOne(DoorContext& ctx);

/// ConnectSpeed local and no port for the port names "COM0:" and "COM :".
void LocalForNoPort(DoorContext& ctx);

}  // namespace door
