/*
 * Moves values between ReadValue and the fixed-offset fields of a PCBOARD.SYS record. ReadField
 * keeps the raw bytes beside the number it works out from them; PutField takes the text for the
 * text kinds and the number for the others, and overwrites in place. Both need a field that lies
 * inside the record.
 */
#include "door/drop_record.h"

#include <algorithm>
#include <cmath>

#include "door/drop_text.h"
#include "door/number_text.h"
#include "pc/little_endian.h"

namespace door {

ReadValue ReadField(std::string_view record, BinaryField field) {
  ReadValue value;
  const auto at = static_cast<size_t>(field.offset);
  value.line = std::string(record.substr(at, static_cast<size_t>(field.size)));
  value.text = value.line;
  switch (field.kind) {
    case Bin::kText:
    case Bin::kNumberText:
      value.number = TextValue(value.text);
      break;
    case Bin::kInt16:
      value.number = pc::GetLittleEndian<int16_t>(record, at);
      break;
    case Bin::kByte:
      value.number = pc::GetLittleEndian<uint8_t>(record, at);
      break;
    case Bin::kReal:
      value.number = pc::GetLittleEndian<float>(record, at);
      break;
  }
  return value;
}

void PutField(std::string& record, BinaryField field, const ReadValue& value) {
  const auto at = static_cast<size_t>(field.offset);
  switch (field.kind) {
    case Bin::kText:
    case Bin::kNumberText:
      // Fit gives exactly field.size characters, so the record keeps its length and the later
      // fields keep their offsets.
      record.replace(at, static_cast<size_t>(field.size),
                     Fit(value.text, static_cast<size_t>(field.size)));
      break;
    case Bin::kInt16: {
      double whole = std::nearbyint(value.number);
      // A NaN would pass through clamp unchanged, and converting it to an integer is undefined, so
      // it becomes 0 first.
      if (std::isnan(whole)) whole = 0;
      // Clamping comes before the cast: 40000 is stored as 32767 and does not wrap to a negative
      // number.
      pc::PutLittleEndian(record, at, static_cast<int16_t>(std::clamp(whole, -32768.0, 32767.0)));
      break;
    }
    case Bin::kByte: {
      double whole = std::nearbyint(value.number);
      if (std::isnan(whole)) whole = 0;
      pc::PutLittleEndian(record, at, static_cast<uint8_t>(std::clamp(whole, 0.0, 255.0)));
      break;
    }
    case Bin::kReal:
      pc::PutLittleEndian(record, at, static_cast<float>(value.number));
      break;
  }
}

std::string FlagText(float flag) {
  std::string text = NumberText(flag);
  // NumberText puts a blank only before numbers that are not negative, so 0 gives "0" and -1 stays
  // "-1".
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

}  // namespace door
