#include "door/drop_record.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "door/drop_text.h"
#include "door/number_text.h"

namespace door {

namespace {

uint8_t ByteAt(std::string_view record, int offset) {
  return static_cast<uint8_t>(record[static_cast<size_t>(offset)]);
}

void SetByte(std::string& record, int offset, uint32_t value) {
  record[static_cast<size_t>(offset)] = static_cast<char>(value & 0xFF);
}

}  // namespace

ReadValue ReadField(std::string_view record, BinaryField field) {
  ReadValue value;
  value.line = std::string(record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.size)));
  value.text = value.line;
  switch (field.kind) {
    case Bin::kText:
    case Bin::kNumberText:
      value.number = TextValue(value.text);
      break;
    case Bin::kInt16:
      value.number = static_cast<int16_t>(ByteAt(record, field.offset) | ByteAt(record, field.offset + 1) << 8);
      break;
    case Bin::kByte:
      value.number = ByteAt(record, field.offset);
      break;
    case Bin::kReal: {
      uint32_t bits = 0;
      for (int i = 3; i >= 0; --i) bits = bits << 8 | ByteAt(record, field.offset + i);
      value.number = std::bit_cast<float>(bits);
      break;
    }
  }
  return value;
}

void PutField(std::string& record, BinaryField field, const ReadValue& value) {
  switch (field.kind) {
    case Bin::kText:
    case Bin::kNumberText:
      record.replace(static_cast<size_t>(field.offset), static_cast<size_t>(field.size),
                     Fit(value.text, static_cast<size_t>(field.size)));
      break;
    case Bin::kInt16: {
      double whole = std::nearbyint(value.number);
      if (std::isnan(whole)) whole = 0;
      auto v = static_cast<int16_t>(std::clamp(whole, -32768.0, 32767.0));
      SetByte(record, field.offset, static_cast<uint16_t>(v));
      SetByte(record, field.offset + 1, static_cast<uint16_t>(v) >> 8);
      break;
    }
    case Bin::kByte: {
      double whole = std::nearbyint(value.number);
      if (std::isnan(whole)) whole = 0;
      SetByte(record, field.offset, static_cast<uint32_t>(std::clamp(whole, 0.0, 255.0)));
      break;
    }
    case Bin::kReal: {
      uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(value.number));
      for (int i = 0; i < 4; ++i) SetByte(record, field.offset + i, bits >> (8 * i));
      break;
    }
  }
}

std::string FlagText(float flag) {
  std::string text = NumberText(flag);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

}  // namespace door
