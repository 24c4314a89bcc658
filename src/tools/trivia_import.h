#pragma once
// The import of the Open Trivia Database's questions into a pack: a response
// of its API ({"response_code":0,"results":[...]}) or a dump (an array of
// such records, or one record a line). The JSON is read as it streams, a
// record at a time and no deeper than a record goes, so a file of a million
// questions costs the memory of one; the pack goes to a new file that takes
// the place of the output only once the whole input has been read.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "tools/pack_commands.h"
#include "tools/text_decoding.h"

namespace tools {

/// The largest file the import reads: far more than the database holds.
inline constexpr uint64_t kImportLimit = 512ull << 20;
/// The deepest nesting of arrays and objects taken: a response goes three deep.
inline constexpr int kDeepestJson = 16;

struct ImportRequest {
  NamedFile input;
  std::string output;  ///< empty: standard output
  uint64_t seed = 0;   ///< the order of each multiple question's choices
  TextEncoding encoding = TextEncoding::kDetect;
};

/// Imports, telling what was taken and what was left, and why, on `err`.
int ImportOpenTrivia(const ImportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace tools
