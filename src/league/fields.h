#pragma once
// The fields of a league file's body: lines of fields apart by tabs. A text
// field (a player's or a board's name, a question) holds CP437 bytes; those
// that would end a field or a line, the other control codes and the per cent
// sign itself travel as %XX (two capital hex digits). Every text has exactly
// one written form, so a record read back and written again is the same bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/names.h"

namespace league {

/// The text as a field: control codes (0-31, 127) and % as %XX.
std::string EscapeField(std::string_view text);
/// The text a field stands for; nullopt for a field that is not in the one
/// written form (a stray %, small hex digits, a byte escaped that need not be,
/// a raw control code).
std::optional<std::string> UnescapeField(std::string_view field);

/// The lines of a body, each ended by LF; nullopt when the body does not end
/// with one or holds a CR.
std::optional<std::vector<std::string_view>> BodyLines(std::string_view body);
/// The fields of a line, apart by tabs.
std::vector<std::string_view> SplitFields(std::string_view line);
/// Fields joined by tabs and ended by LF; the caller escapes text fields.
std::string JoinLine(const std::vector<std::string>& fields);

/// A decimal number written without sign or leading zeros, at most `most`.
std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t most);

/// Lower-case hex of bytes, and back (exactly `size` bytes, lower case only).
std::string HexOf(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view hex, size_t size);

/// A body's lines, read one at a time with their fields checked; the first
/// fault met is kept, and everything after it reads as nothing.
class LineReader {
 public:
  explicit LineReader(std::string_view body);

  bool AtEnd() const { return !fault_.empty() || next_ >= lines_.size(); }
  /// The next line's word, without taking the line.
  std::string_view Word() const;
  /// Takes the next line when its word is `word` and it has `count` fields after it.
  bool Take(std::string_view word, size_t count);
  /// Field i (from 1) of the line taken last, as text of 1 to `most` bytes,
  /// with no control code when `plain`.
  std::string Text(size_t i, size_t most, bool plain = true);
  /// A number of at most `most`.
  uint64_t Number(size_t i, uint64_t most);
  std::string Tag(size_t i);
  /// A public key, 64 hex digits.
  std::string Key(size_t i);
  DayNumber Day(size_t i);
  /// A day, or "-" for none.
  std::optional<DayNumber> OptionalDay(size_t i);
  /// True for the word `on`, false for `off`; anything else is a fault.
  bool Flag(size_t i, std::string_view on, std::string_view off);
  /// Keeps the first fault; false.
  bool Fail(std::string why);
  /// The fault, lines left over that no reader took included; empty for none.
  const std::string& Finish();

 private:
  std::vector<std::string_view> lines_;
  std::vector<std::string_view> fields_;
  size_t next_ = 0;
  std::string fault_;
};

}  // namespace league
