#pragma once
// ANSI art on the PC screen, as DOS's ANSI.SYS draws it: the control
// sequences a sysop's screen files use (cursor moves, colours, clears) read
// into the screen model. A sequence the screen cannot show (a colour beyond
// the sixteen, a scrolling region, a terminal mode) is passed over, and the
// tool names it to the sysop by the same rule.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.h"

namespace pc {

/// A piece of a stream of ANSI bytes.
struct AnsiPiece {
  enum class Kind {
    kText,        ///< characters to write (bytes but ESC, CR, LF, BS, TAB and BEL)
    kControl,     ///< one of CR, LF, BS, TAB, BEL
    kSequence,    ///< ESC [, its parameters and its final byte
    kLoneEscape,  ///< an ESC that starts no ESC [ sequence
    kCutShort,    ///< a sequence the bytes end inside
  };
  Kind kind = Kind::kText;
  /// The piece as it stands in the bytes.
  std::string_view bytes;
  /// A sequence's private mark ('?', '=', '<' or '>' before its parameters), or 0.
  char mark = 0;
  /// A sequence's parameters ("1;31") and its final byte ('m').
  std::string_view parameters;
  char final = 0;
};

/// A sequence's numbers: its parameters split at ';', an empty one 0 (so
/// never an empty list).
std::vector<int> SequenceNumbers(std::string_view parameters);

/// Calls `piece` for each piece of the bytes, in order.
void ForEachAnsiPiece(std::string_view bytes, const std::function<void(const AnsiPiece&)>& piece);

/// True for a sequence the screen model shows: the cursor moved (A B C D H f,
/// saved and restored with s u), the screen or a line erased (J K), the
/// sixteen colours with bold, blink and reverse (m: 0 1 5 7 22 25 27 30-37 39
/// 40-47 49), the cursor shown or hidden (?25h ?25l) and line wrap on (?7h
/// =7h: the screen wraps).
bool ScreenShows(const AnsiPiece& sequence);

/// The bytes without their sequences: the text and control characters alone,
/// for a terminal that takes no ANSI.
std::string WithoutSequences(std::string_view bytes);

/// Draws ANSI bytes on a screen, within its scrolling band, from the
/// terminal's reset state (light grey on black).
class AnsiScreen {
 public:
  explicit AnsiScreen(Screen& screen);
  void Write(std::string_view bytes);

 private:
  void Control(char c);
  void Sequence(const AnsiPiece& sequence);
  void Colours(std::string_view parameters);
  void ApplyColours();
  /// Moves the cursor within the band and the screen's columns.
  void MoveTo(int row, int column);

  Screen& screen_;
  int foreground_ = 7, background_ = 0;  ///< the ANSI colours 0-7
  bool bold_ = false, blink_ = false, reverse_ = false;
  int saved_row_ = 1, saved_column_ = 1;
};

}  // namespace pc
