#pragma once
// The sysop's own files in the door's folder besides its questions, for the
// tool's check: his screens (TITLE, INSTRUCT, CLOSING as .ANS and .ASC) and
// his texts (LORVO.LNG).

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/pack_commands.h"

namespace tools {

/// True for a name the check takes as a screen or a file of texts, by its extension.
bool IsOwnFile(const std::string& name);

/// The names of the sysop's own files the door looks for in its folder.
std::vector<std::string> OwnFileNames();

/// Every fault of a screen or a file of texts, each with its line, then
/// how many, or that it is sound: 0 when sound.
int CheckOwnFile(const NamedFile& file, std::ostream& out, std::ostream& err);

}  // namespace tools
