#pragma once
// The field kinds of a PCBOARD.SYS record: fixed offsets in one 128-byte
// record, numbers low byte first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/kept_values.h"

namespace door {

/// PCBOARD.SYS is one record of this many bytes; a longer file keeps the rest.
inline constexpr size_t kRecordLength = 128;

enum class Bin : uint8_t {
  kText,        ///< n bytes of characters
  kNumberText,  ///< n characters holding a decimal number, read with TextValue
  kInt16,       ///< 16-bit signed integer
  kByte,        ///< one byte, 0 to 255
  kReal,        ///< IEEE single-precision real
};

struct BinaryField {
  int offset;
  int size;
  Bin kind;
};

/// A field of a record of kRecordLength bytes: `line` and `text` hold its
/// bytes, `number` its value (TextValue of the bytes for the text kinds).
ReadValue ReadField(std::string_view record, BinaryField field);

/// Puts a value into a field: the text kinds take `text`, cut or padded with
/// blanks; a 16-bit integer takes the nearest whole number to `number`, held
/// within -32768 to 32767; a byte within 0 to 255; a real `number` as single.
void PutField(std::string& record, BinaryField field, const ReadValue& value);

/// A -1/0 flag as PCBOARD.SYS carries it: NumberText without its leading blank.
std::string FlagText(float flag);

}  // namespace door
