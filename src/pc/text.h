#pragma once
// Small helpers for the byte texts (code page 437) that every layer handles:
// trimming spaces, capitals as DOS makes them, and fixed-width fields.

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

/// The text without the `blanks` (spaces unless given) at its end.
std::string_view TrimmedRight(std::string_view text, std::string_view blanks = " ");
/// The text without the `blanks` (spaces unless given) at its start.
std::string_view TrimmedLeft(std::string_view text, std::string_view blanks = " ");
/// The text without the `blanks` (spaces unless given) at either end; other
/// characters, tabs included, stay.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " ");

/// a-z as A-Z; every other byte, the upper half of the code page included, as it is.
char UpperCase(char c);
std::string UpperCase(std::string text);

/// The text cut to `width` characters or padded with spaces to it.
std::string Fit(std::string_view text, size_t width);

}  // namespace pc
