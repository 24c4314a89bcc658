#pragma once
// The shared number/text conversions: every number the door shows or stores
// goes through NumberText, every number it reads from text through TextValue.

#include <cstdint>
#include <string>

namespace door {

/// A single-precision number as text: one leading blank when not negative, "-"
/// when negative, no fraction for whole numbers, up to 7 significant digits.
std::string NumberText(float value);
/// A double-precision number, with up to 16 significant digits.
std::string NumberText(double value);
/// A 32-bit whole number.
std::string NumberText(int32_t value);
/// NumberText without the blank before a number that is not negative: the
/// digits alone, as a text shows a number in its words.
std::string NumberDigits(float value);

/// Reads a number: leading blanks skipped, an optional sign, digits and one
/// decimal point; stops at the first other character. No number reads as 0.
double TextValue(const std::string& text);

/// The nearest whole number, ties to even, as the door's conversions round.
int32_t WholeNumber(double value);

/// True when the text, blanks around it aside, is a number and nothing else.
bool IsNumberText(const std::string& text);

}  // namespace door
