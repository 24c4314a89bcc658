#pragma once
// The sysop's own words for the tool: the starting LORVO.LNG, every caller's
// text of the door and the games with its context, and the check of a
// LORVO.LNG by the rules the door reads it by.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/texts.h"
#include "tools/question_check.h"

namespace tools {

/// Every caller's text the programs show: the door's, the game's, the daily challenge's.
std::vector<const door::TextRow*> AllTextRows();

/// A LORVO.LNG in UTF-8 that gives every row's built-in text, each after its
/// context as a comment (and the width it must keep), in the rows' order.
std::string StartingTextFile(std::span<const door::TextRow* const> rows);

/// What is wrong in a LORVO.LNG, each with its line: lines that give no
/// text, texts that cannot stand for their rows (the door shows the built-in
/// one instead), keys of no text. `given` gets how many rows it gives a text.
std::vector<Fault> CheckTextFile(std::string_view bytes, std::span<const door::TextRow* const> rows, size_t* given);

}  // namespace tools
