// Reading and writing back drop files by their tables (drop_file.h).

#include "door/drop_file.h"

#include <cmath>

#include "door/drop_text.h"

namespace door {

namespace {

std::string Count(size_t n) { return std::to_string(n); }

std::string TooShort(size_t missing_line, size_t lines) {
  return "is too short: line " + Count(missing_line) + " of " + Count(lines) + " is missing";
}

/// Takes one value from its line. Each value is read from its own line, so an
/// empty line or a comma inside a line leaves every later value in its place;
/// `end` is the file's line end, so a CR inside the line is part of its value.
ReadValue TakeValue(const TextField& field, std::string line, pc::LineEnd end) {
  ReadValue value;
  if (field.take == Take::kLine) {
    value.text = line;
  } else {
    pc::TextReader one(line, end);
    ReadItem(one, field.kind != Kind::kText, value.text);
  }
  value.line = std::move(line);
  if (field.kind == Kind::kText && field.width > 0) value.text = Fit(value.text, static_cast<size_t>(field.width));

  double number = TextValue(value.text);
  switch (field.kind) {
    case Kind::kText:
    case Kind::kDouble:
      value.number = number;
      break;
    case Kind::kNumber:
      value.number = static_cast<float>(number);
      break;
    case Kind::kInt16:
    case Kind::kInt32:
      value.number = std::nearbyint(number);
      break;
  }
  return value;
}

/// Reads the first `count` values of a text drop file, its lines ended as
/// the file ends them (a board's stray CR inside a line moves no later line).
/// Returns the number of the first line missing, or 0; `position` is where
/// the next line begins.
size_t ReadTextValues(std::span<const TextField> fields, std::string_view bytes, std::vector<ReadValue>& values,
                      size_t& position) {
  const pc::LineEnd end = pc::OwnLineEnd(bytes);
  pc::TextReader in(bytes, end);
  values.clear();
  for (const TextField& field : fields) {
    if (in.AtEnd()) return values.size() + 1;
    values.push_back(TakeValue(field, in.ReadLine(), end));
  }
  position = in.position();
  return 0;
}

/// A value read from the file, written back in its kind's form: text as it
/// stood (cut or padded to its width), a number as a number. A line where a
/// number was expected that does not hold one (a Y or N, a list such as
/// 1,2,3) goes back exactly as it stood, and so does one too large to be
/// written back whole.
std::string WrittenForm(const TextField& field, const ReadValue& value) {
  if (field.kind == Kind::kText)
    return field.width > 0 ? Fit(value.line, static_cast<size_t>(field.width)) : value.line;
  if (!IsNumberText(value.line) || !std::isfinite(value.number)) return value.line;
  switch (field.kind) {
    case Kind::kNumber:
      return AsNumber(static_cast<float>(value.number));
    case Kind::kDouble:
      return NumberText(value.number) + " ";
    default:
      if (std::fabs(value.number) >= 1e15) return value.line;
      return NumberText(value.number) + " ";
  }
}

const ReadValue& ValueOf(const std::vector<ReadValue>& values, int line, const ReadValue& none) {
  return line >= 1 && static_cast<size_t>(line) <= values.size() ? values[static_cast<size_t>(line - 1)] : none;
}

/// A number the door goes by that no number of its kind can hold (a line of
/// thousands of digits reads as infinite): the file is refused for it, rather
/// than a caller given "INF minutes left".
std::string OutOfRange(const std::string& where) { return where + " holds a number out of range"; }

std::string ParseText(const DropFileKind& kind, std::string_view bytes, DoorContext& ctx, KeptValues& kept) {
  size_t position = 0;
  if (size_t missing = ReadTextValues(kind.fields, bytes, kept.values, position))
    return TooShort(missing, kind.fields.size());
  for (size_t i = 0; i < kind.fields.size(); ++i) {
    const TextField& field = kind.fields[i];
    if (field.use && field.kind != Kind::kText && !std::isfinite(kept.values[i].number))
      return OutOfRange("line " + Count(i + 1));
  }
  for (size_t i = 0; i < kind.fields.size(); ++i)
    if (kind.fields[i].use) kind.fields[i].use(ctx, kept.values[i]);
  kept.trailing = kind.keep_trailing ? std::string(bytes.substr(position)) : std::string{};
  return {};
}

std::string ParseRecord(const DropFileKind& kind, std::string_view bytes, DoorContext& ctx, KeptValues& kept) {
  if (bytes.size() < kRecordLength)
    return "is too short: " + Count(bytes.size()) + " of the " + Count(kRecordLength) + " bytes of its record";
  kept.record = std::string(bytes.substr(0, kRecordLength));
  for (const RecordField& f : kind.record_fields)
    if (f.use) f.use(ctx, ReadField(kept.record, f.field));
  return {};
}

std::optional<std::string> FormatText(const DropFileKind& kind, std::string_view bytes, DoorContext& ctx,
                                      const KeptValues& kept, float minutes_left, std::string& fault) {
  std::vector<ReadValue> now;
  size_t position = 0;
  auto reread = kind.fields.first(static_cast<size_t>(kind.reread));
  if (size_t missing = ReadTextValues(reread, bytes, now, position)) {
    fault = TooShort(missing, reread.size());
    return std::nullopt;
  }
  ExitFacts facts{ctx, minutes_left, kept, now, {}};
  if (kind.at_exit) kind.at_exit(facts);

  const ReadValue none;
  // The file goes back with the line end the board wrote it with (boards on Linux write bare LF).
  const std::string_view line_end = pc::LineEndBytes(pc::OwnLineEnd(bytes));
  std::string out;
  for (const TextLine& line : kind.lines) {
    switch (line.from) {
      case TextLine::From::kKept:
        out += WrittenForm(kind.fields[static_cast<size_t>(line.line - 1)], ValueOf(kept.values, line.line, none));
        break;
      case TextLine::From::kNow:
        out += WrittenForm(kind.fields[static_cast<size_t>(line.line - 1)], ValueOf(now, line.line, none));
        break;
      case TextLine::From::kKeptAsRead:
        out += ValueOf(kept.values, line.line, none).line;
        break;
      case TextLine::From::kNowAsRead:
        out += ValueOf(now, line.line, none).line;
        break;
      case TextLine::From::kMade:
        out += line.make(facts);
        break;
    }
    // The first LF tells how the file ends its lines: a CR the first line
    // ends with (a CR inside a value the door trimmed) would make the board's
    // next read take every line end for CR LF.
    if (&line == &kind.lines.front() && line_end == "\n")
      while (out.ends_with('\r')) out.pop_back();
    out += line_end;
  }
  if (kind.keep_trailing) out += kept.trailing;
  return out;
}

std::optional<std::string> FormatRecord(const DropFileKind& kind, std::string_view bytes, DoorContext& ctx,
                                        const KeptValues& kept, float minutes_left, std::string& fault) {
  if (bytes.size() < kRecordLength) {
    fault = "is too short: " + Count(bytes.size()) + " of the " + Count(kRecordLength) + " bytes of its record";
    return std::nullopt;
  }
  const std::string as_read(bytes.substr(0, kRecordLength));
  const std::vector<ReadValue> no_values;
  ExitFacts facts{ctx, minutes_left, kept, no_values, as_read};
  if (kind.at_exit) kind.at_exit(facts);
  std::string out(bytes);
  for (const RecordPut& put : kind.record_puts) PutField(out, put.field, put.make(facts));
  return out;
}

}  // namespace

std::string ParseDropFile(const DropFileKind& kind, std::string_view bytes, DoorContext& ctx, KeptValues& kept) {
  kept = KeptValues{};
  std::string fault = kind.is_record() ? ParseRecord(kind, bytes, ctx, kept) : ParseText(kind, bytes, ctx, kept);
  if (fault.empty() && kind.refusal) fault = kind.refusal(kept);
  if (fault.empty() && kind.work_out) kind.work_out(ctx, kept);
  return fault;
}

std::optional<std::string> FormatDropFile(const DropFileKind& kind, std::string_view bytes, DoorContext& ctx,
                                          const KeptValues& kept, float minutes_left, std::string& fault) {
  fault.clear();
  return kind.is_record() ? FormatRecord(kind, bytes, ctx, kept, minutes_left, fault)
                          : FormatText(kind, bytes, ctx, kept, minutes_left, fault);
}

std::string AsNumber(float value) { return NumberText(value) + " "; }

const ReadValue& KeptLine(const ExitFacts& facts, int line) {
  static const ReadValue kNone;
  return ValueOf(facts.kept.values, line, kNone);
}

namespace {

/// -1 for a line holding Y, 0 for N, in either case; nullopt for any other.
std::optional<float> FlagOf(std::string_view word) {
  if (word == "Y" || word == "y") return -1.0f;
  if (word == "N" || word == "n") return 0.0f;
  return std::nullopt;
}

}  // namespace

float FlagValue(const ReadValue& value) {
  return FlagOf(pc::Trimmed(value.text)).value_or(static_cast<float>(value.number));
}

std::string InFormOf(const std::string& line, float value) {
  const std::string_view word = pc::Trimmed(line);
  if (word.empty()) return AsNumber(value);
  const auto first = static_cast<size_t>(word.data() - line.data());
  std::string digits;
  if (std::optional<float> flag = FlagOf(word)) {
    if (*flag == value) return line;
    if (value != -1 && value != 0) return AsNumber(value);  // no letter says it
    const bool small = word[0] == 'y' || word[0] == 'n';
    digits = value == -1 ? (small ? "y" : "Y") : (small ? "n" : "N");
  } else {
    if (!IsNumberText(line)) return AsNumber(value);
    if (static_cast<float>(TextValue(line)) == value) return line;
    digits = std::string(pc::TrimmedLeft(NumberText(value)));
  }
  return line.substr(0, first) + digits + line.substr(first + word.size());
}

void MakeLocal(DoorContext& ctx) {
  ctx.ConnectSpeed = 1;
  ctx.ComPortNumber = 0;
}

void NoFlagsOnNodeOne(DoorContext& ctx) {
  ctx.PageBellOn = 0;
  ctx.CallerAlarmOn = 0;
  ctx.NodeNumber = 1;
}

void LocalForNoPort(DoorContext& ctx) {
  if (ctx.ComPortName == "COM0:" || ctx.ComPortName == "COM :") MakeLocal(ctx);
}

}  // namespace door
