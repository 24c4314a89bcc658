/*
 * Checks a sysop's screen file and returns its faults, sorted by line, with 0 for the file as a
 * whole. CheckScreenFile refuses an oversized file at once, splits off the SAUCE record, and then
 * walks the art text once, piece by piece. In that walk it gathers the sequences the door cannot
 * show and feeds each piece to Columns, which follows the cursor's column to find overlong rows
 * and bad line ends. The faults of all three sources go into one list, which is sorted at the end.
 */
#include "tools/screen_check.h"

#include <algorithm>
#include <map>
#include <string>

#include "game/sysop_screens.h"
#include "pc/ansi_screen.h"
#include "pc/sauce.h"
#include "pc/screen.h"

namespace tools {

namespace {

constexpr int kColumns = pc::Screen::kColumns;
constexpr int kTabWidth = 8;

/// A sequence as the sysop reads it: ESC as the word, the rest as it stands.
std::string Shown(std::string_view sequence) { return "ESC" + std::string(sequence.substr(1)); }

/// What a sequence the screen cannot show is, in a word or two.
std::string KindOf(const pc::AnsiPiece& piece) {
  // The two unfinished kinds are settled first, since they have no final byte worth looking at.
  // The words for "m" hold only for a sequence that the screen has turned down. A plain screen
  // gets here with ordinary colours too, but its message does not use this text.
  switch (piece.kind) {
    case pc::AnsiPiece::Kind::kLoneEscape: return "an ESC that starts no sequence";
    case pc::AnsiPiece::Kind::kCutShort: return "a sequence cut off";
    default: break;
  }
  if (piece.final == 'm') return "a colour or look beyond the PC's sixteen colours, bold, blink and reverse";
  if (piece.final == 'h' || piece.final == 'l') return "a terminal mode";
  if (piece.final == 'r') return "a scrolling region";
  return "a sequence";
}

/// The sequences of one kind the file holds: the first one's line, and how many more.
struct Seen {
  // The line of the first one stays; later ones with the same text only raise `more`.
  size_t line = 0;
  size_t more = 0;
  std::string kind;
};

/// Walks the text as a terminal's cursor goes, for the lines that run past
/// the 80th column and the line ends a terminal takes amiss. A line that runs
/// to a whole number of rows is art drawn to wrap, as many are.
class Columns {
 public:
  // Text moves the column on without wrapping it, so 93 characters from column 1 leave column_ at
  // 94 and reach_ at 93. Sequences that the screen does not show are taken not to move the cursor.
  void Piece(const pc::AnsiPiece& piece, size_t line) {
    if (piece.kind == pc::AnsiPiece::Kind::kText) {
      column_ += static_cast<int>(piece.bytes.size());
      reach_ = std::max(reach_, column_ - 1);
    } else if (piece.kind == pc::AnsiPiece::Kind::kControl) {
      Control(piece.bytes[0], line);
    } else if (piece.kind == pc::AnsiPiece::Kind::kSequence && pc::ScreenShows(piece)) {
      Move(piece);
    }
  }
  /// The text has ended on this line.
  void End(size_t line) { LineDone(line); }
  // Adds to the list in groups by kind of fault, not in line order; the caller sorts. Must come
  // after End, or the last line is not counted.
  void Faults(std::vector<Fault>& faults) const {
    for (const auto& [line, column] : past_)
      faults.push_back({line, "it runs to column " + std::to_string(column) +
                                  ", past the 80 a screen has: the rest of the line wraps to the next row"});
    for (size_t line : full_)
      faults.push_back({line,
                        "it fills the row to the 80th column and ends with CR LF: a terminal that wraps "
                        "there shows a blank line after it (leave the line end out)"});
    if (bare_lf_)
      faults.push_back({bare_lf_,
                        "lines end with a bare LF (the first here): a caller's terminal goes down a row "
                        "without going back to the first column; save the file with CR LF"});
  }

 private:
  void LineDone(size_t line) {
    // A reach of 93 is a fault, while 160 is two full rows and passes. Only reach_ starts anew
    // here: column_ stays, because a LF alone does not bring the cursor back to the first column.
    if (reach_ > kColumns && reach_ % kColumns != 0) past_[line] = reach_;
    reach_ = 0;
  }
  void Control(char c, size_t line) {
    // The old value is kept before it is overwritten, so that a LF can still tell whether a CR
    // came before it.
    const bool after_cr = last_cr_;
    last_cr_ = c == '\r';
    switch (c) {
      case '\r':
        // Asked at the CR, before the column is lost. After 80 characters column_ is 81, and 80 %
        // 80 is 0, so the row is full. An empty line, at column 1, would also give 0, which is why
        // it is ruled out first.
        if (column_ > 1 && (column_ - 1) % kColumns == 0) full_.push_back(line);
        column_ = 1;
        break;
      case '\n':
        // Only the first bare LF is kept, so a file saved with the wrong line ends gives one
        // fault, not one for each line.
        if (!after_cr && bare_lf_ == 0) bare_lf_ = line;
        LineDone(line);
        break;
      case '\b': column_ = std::max(1, column_ - 1); break;
      // Goes to the next tab stop: columns 1 to 8 all lead to 9, and 9 leads to 17. A tab writes
      // nothing, so reach_ stays as it is.
      case '\t': column_ = (column_ - 1) / kTabWidth * kTabWidth + kTabWidth + 1; break;
      default: break;
    }
  }
  void Move(const pc::AnsiPiece& piece) {
    last_cr_ = false;
    // n[0] is read below without a look at the size, so SequenceNumbers must give at least one
    // number even where a sequence has no parameters.
    const std::vector<int> n = pc::SequenceNumbers(piece.parameters);
    // A missing or zero count moves by one column, and the cursor stops at the edge of the screen
    // without wrapping.
    if (piece.final == 'C') column_ = std::min(kColumns, column_ + std::max(n[0], 1));
    if (piece.final == 'D') column_ = std::max(1, column_ - std::max(n[0], 1));
    // The row does not matter here. The column is the second number: ESC[5;10H goes to column 10,
    // while ESC[5H and ESC[5;0H go to column 1.
    if (piece.final == 'H' || piece.final == 'f') column_ = std::clamp(n.size() > 1 ? n[1] : 1, 1, kColumns);
    if (piece.final == 'J' && n[0] == 2) column_ = 1;
  }

  int column_ = 1;  ///< where the next character goes, not wrapped
  int reach_ = 0;   ///< the furthest column written on this line of the file
  bool last_cr_ = false;
  // Lines count from 1, so 0 means that none has been found.
  size_t bare_lf_ = 0;
  std::map<size_t, int> past_;
  std::vector<size_t> full_;
};

// Data type 1 with file type 0 or 1 is plain text or ANSI art; the rest is told. A width of 0,
// left unset, passes, as does any width up to 80.
void SauceFaults(const pc::Sauce& sauce, std::vector<Fault>& faults) {
  if (sauce.data_type != 1 || sauce.file_type > 1)
    faults.push_back({0, "its SAUCE record says it is no ANSI or plain-text art (data type " +
                             std::to_string(sauce.data_type) + ", file type " + std::to_string(sauce.file_type) +
                             "): the door sends it as it stands"});
  if (sauce.columns > kColumns)
    faults.push_back({0, "its SAUCE record says it is " + std::to_string(sauce.columns) +
                             " columns wide: a caller's screen and the door's have 80"});
  if (sauce.ice_colours)
    faults.push_back({0,
                      "its SAUCE record asks for iCE colours: a caller's terminal and the door's screen show "
                      "blinking text where it means a bright background"});
}

}  // namespace

std::vector<Fault> CheckScreenFile(std::string_view bytes, bool plain) {
  std::vector<Fault> faults;
  // A file of exactly the limit passes. Past it the door does not show the file at all, so no
  // further fault would matter.
  if (bytes.size() > game::kScreenFileLimit) {
    faults.push_back({0, std::to_string(bytes.size()) + " bytes, past the " +
                             std::to_string(game::kScreenFileLimit / 1024) +
                             " KB the door shows: it shows its own screen instead"});
    return faults;
  }
  // The record is cut off first, so that its bytes are not read as art or counted as columns.
  const pc::ArtFile art = pc::SplitSauce(bytes);
  if (art.sauce) SauceFaults(*art.sauce, faults);
  // Keyed by the sequence's text, so each different sequence gives one fault however often it
  // occurs.
  std::map<std::string, Seen> sequences;
  Columns columns;
  size_t line = 1;
  pc::ForEachAnsiPiece(art.text, [&](const pc::AnsiPiece& piece) {
    const bool sequence = piece.kind == pc::AnsiPiece::Kind::kSequence ||
                          piece.kind == pc::AnsiPiece::Kind::kLoneEscape ||
                          piece.kind == pc::AnsiPiece::Kind::kCutShort;
    if (sequence && (plain || !pc::ScreenShows(piece))) {
      // try_emplace leaves an entry that is already there alone, so the first line is kept and
      // only the count goes up.
      auto [seen, fresh] = sequences.try_emplace(Shown(piece.bytes), Seen{line, 0, KindOf(piece)});
      if (!fresh) ++seen->second.more;
    }
    columns.Piece(piece, line);
    // Counted after the piece has been handled, so that a LF belongs to the line it ends.
    if (piece.kind == pc::AnsiPiece::Kind::kControl && piece.bytes[0] == '\n') ++line;
  });
  // The last line may have no LF, and its length would otherwise never be looked at.
  columns.End(line);
  for (const auto& [shown, seen] : sequences) {
    const std::string more = seen.more ? " (and " + std::to_string(seen.more) + " more like it)" : "";
    faults.push_back(
        {seen.line, shown + more + ": " +
                        (plain ? std::string("a plain-text screen holds no sequences: the door leaves them out")
                               : seen.kind + ", which the door's screen cannot show: it passes it over, and the "
                                             "caller's terminal does what it will with it")});
  }
  columns.Faults(faults);
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
  return faults;
}

}  // namespace tools
