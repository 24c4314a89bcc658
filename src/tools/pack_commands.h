#pragma once
// The tool's commands on question files and packs: check, list, build (with
// the nightly pick) and packs. Each reads its files a line at a time, so a
// pool of a million questions costs the same memory as a file of ten.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/pick.h"

namespace tools {

/// A file a command names: found from `directory` as the door finds names.
struct NamedFile {
  std::string directory;
  std::string name;
  std::string shown;  ///< the name in messages
};

/// What the sysop's terminal takes: UTF-8, or the PC's characters as ASCII look-alikes.
struct Terminal {
  bool utf8 = false;
};

/// Every fault a caller would meet, in a question file or a pack (a file
/// whose first line is not a question's number is read as a pack, or a
/// source of the sysop's own): 0 when sound.
int CheckFile(const NamedFile& file, Terminal terminal, std::ostream& out, std::ostream& err);

/// The questions as callers see them; of a pack, those of one category when
/// one is named (a question file has none).
int ListFile(const NamedFile& file, const std::optional<std::string>& category, Terminal terminal, std::ostream& out,
             std::ostream& err);

struct BuildRequest {
  std::vector<std::string> sources;
  std::string output;  ///< empty: standard output
  size_t pick = 0;     ///< 0: every question
  std::optional<uint64_t> seed;
  PickFilter filter;
  bool balance = true;  ///< shares for the categories; else the whole pool as one
};

/// A question file from the sources; with a pick, a set of them.
int BuildQuestionFile(const BuildRequest& request, std::ostream& out, std::ostream& err);

/// Each pack's header, categories and counts (per difficulty too), and the
/// totals of them all.
int ShowPacks(const std::vector<std::string>& packs, std::ostream& out, std::ostream& err);

/// The name of the history of picks kept beside a built file.
std::string HistoryName(const std::string& output);

}  // namespace tools
