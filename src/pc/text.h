#pragma once
// Small helpers for the byte texts (code page 437) that every layer handles:
// trimming spaces, capitals as DOS makes them, fixed-width fields, and a
// caller's name as the door shows it.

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

/// A caller's name as the door shows it, on the caller's line and the local
/// screen alike: each control code (0-31, 127) becomes "?", so that a CR or
/// an escape a board let into a name cannot act on any terminal.
std::string ShownName(std::string name);

}  // namespace pc
