#pragma once
// What is wrong with a sysop's own screen (TITLE, INSTRUCT, CLOSING as .ANS or
// .ASC) for the door: its size, the sequences the door's screen cannot show
// (or, in a plain twin, any sequence at all), what its SAUCE record asks for,
// lines past the 80th column and line ends a caller's terminal takes amiss.

#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/question_check.h"

namespace tools {

/// The faults of a screen file's bytes, each with its line (0: the file as a
/// whole). `plain` for an .ASC, which a caller without ANSI gets.
std::vector<Fault> CheckScreenFile(std::string_view bytes, bool plain);

}  // namespace tools
