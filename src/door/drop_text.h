#pragma once
// The text primitives of the text drop files. A line is read with
// pc::TextReader::ReadLine, by the file's own line end (CR LF, or the bare LF
// of boards on Linux), so that a stray CR stays inside its line; an item with
// ReadItem below.

#include <string>
#include <string_view>

#include "pc/text.h"
#include "pc/text_reader.h"

namespace door {

/// Reads the next item, list-style. Blanks and line ends before it are
/// skipped. A value that starts with a double quote runs to the next double
/// quote (or the end of its line); other text runs to the next comma or the
/// end of the line, its trailing blanks dropped; a number (`number` true) runs
/// to the next blank, comma or end of line. The comma or line end that ends
/// the value is taken with it, so a comma splits a line into two items.
/// False, with an empty item, when the text ends before a value begins.
bool ReadItem(pc::TextReader& in, bool number, std::string& item);

using pc::Fit;

/// The character at a position as a text of one, or empty past the end.
std::string CharAt(std::string_view text, size_t position);

}  // namespace door
