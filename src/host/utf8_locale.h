#pragma once
// The character set of the door's and the tool's own output (stdout, stderr),
// as the environment's locale says.

namespace host {

/// True when the environment's locale writes UTF-8 (LC_CTYPE is set from it):
/// whether text for stdout and stderr goes out as UTF-8 glyphs.
bool Utf8Locale();

}  // namespace host
