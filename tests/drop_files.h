#pragma once
// Helpers for the drop-file tests: fixtures, parsing and formatting on bytes,
// and line lists.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "door/bbs_type.h"
#include "door/context.h"
#include "door/door.h"
#include "door/drop_file.h"
#include "door/kept_values.h"
#include "harness.h"

namespace testing_support {

/// A sample drop file from tests/fixtures/dropfiles.
inline std::string Fixture(const std::string& name) { return ReadFile(SourcePath("tests/fixtures/dropfiles/" + name)); }

/// The drop-file kind of a type key of the BBS-type table.
inline const door::DropFileKind& KindOf(std::string_view key) { return *door::TypeOfKey(key)->kind; }

/// What a reader's parse made of a file.
struct Parsed {
  door::DoorContext ctx;
  door::KeptValues kept;
  std::string fault;
};

/// Parses bytes as a reader does at start-up (DataBits 8 already set).
inline Parsed Parse(const door::DropFileKind& kind, const std::string& bytes, const std::string& bbs_type = "") {
  Parsed p;
  p.ctx.BbsType = bbs_type;
  p.ctx.DataBits = 8;
  p.fault = door::ParseDropFile(kind, bytes, p.ctx, p.kept);
  return p;
}

/// The write-back's bytes for a parsed file, from the same bytes, with the minutes left.
inline std::string WriteBack(const door::DropFileKind& kind, Parsed& p, const std::string& bytes, float minutes_left) {
  std::string fault;
  std::optional<std::string> out = door::FormatDropFile(kind, bytes, p.ctx, p.kept, minutes_left, fault);
  return out ? *out : "FAULT: " + fault;
}

/// The lines of a text, split at CR LF or LF (line ends dropped).
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

/// Lines joined with bare LF, each line ended.
inline std::string Lf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

/// A line list with line `number` (from 1) replaced.
inline std::vector<std::string> With(std::vector<std::string> lines, int number, const std::string& text) {
  lines.at(static_cast<size_t>(number - 1)) = text;
  return lines;
}

/// A sample board the project ships (a folder of examples/): DOORCONF.CFG,
/// the drop file its line 1 names and, in an optional ARGS, the words after
/// DOORCONF.CFG on the door's command line (a type key).
struct ExampleBoard {
  std::string folder;
  std::string drop_file;
  std::string args;
  /// The BBS type start-up chooses for it.
  const door::BbsType* type = nullptr;

  std::string File(const std::string& name) const { return ReadFile(SourcePath("examples/" + folder + "/" + name)); }
  /// The door's command tail for it.
  std::string Tail() const { return "DOORCONF.CFG" + (args.empty() ? "" : " " + args); }
};

/// Every sample board, by folder name: the folders that start the door (a
/// folder without DOORCONF.CFG holds other lines, the league's).
inline std::vector<ExampleBoard> ExampleBoards() {
  std::vector<ExampleBoard> boards;
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("examples"))) {
    if (!std::filesystem::exists(entry.path() / "DOORCONF.CFG")) continue;
    ExampleBoard board{entry.path().filename().string(), "", "", nullptr};
    board.drop_file = SplitLines(board.File("DOORCONF.CFG")).at(0);
    if (std::filesystem::exists(entry.path() / "ARGS")) board.args = SplitLines(board.File("ARGS") + "\n").at(0);
    board.type = door::ChooseBbsType(board.drop_file, door::CapitalTail(board.Tail()));
    boards.push_back(board);
  }
  std::sort(boards.begin(), boards.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
  return boards;
}

/// The first sample board whose drop file is of the type's kind; nullopt for none.
inline std::optional<ExampleBoard> ExampleOf(const door::BbsType& type) {
  for (const ExampleBoard& board : ExampleBoards())
    if (board.type == &type) return board;
  for (const ExampleBoard& board : ExampleBoards())
    if (board.type && board.type->kind == type.kind) return board;
  return std::nullopt;
}

}  // namespace testing_support

namespace testing_support {

/// The foreground colour of the first character of a text on the screen; -1 when not shown.
inline int ColourOf(const pc::Screen& screen, const std::string& text) {
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    size_t at = screen.RowText(row).find(text);
    if (at != std::string::npos) return screen.At(row, static_cast<int>(at) + 1).fg;
  }
  return -1;
}

/// StartDoor, then EndDoor with a closing line (no pauses); `between` runs in the middle.
inline int StartAndEnd(TestBbs& bbs, const std::string& tail = "DOORCONF.CFG",
                       const std::function<void(door::Door&)>& between = {}) {
  return bbs.RunDoor(
      [&](door::Door& d) {
        d.StartDoor();
        d.ctx().ExitLine1 = "Bye";
        if (between) between(d);
        d.EndDoor();
      },
      tail);
}

}  // namespace testing_support
