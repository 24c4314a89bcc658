#pragma once
// The caller's line in screen-reader mode: plain lines only. Whatever the
// door sends goes through here first, so no escape or other control
// character, no box or block character and no run of blank lines reaches a
// caller who listens to his screen, whoever composed the text.

#include <string>
#include <string_view>

namespace door {

/// True for the code page's box, block and shade characters (0xB0-0xDF, and
/// the small block 0xFE): a screen reader has nothing to say of them.
bool IsDrawingCharacter(unsigned char byte);

class PlainLines {
 public:
  /// What of `text` goes to the caller: drawing characters become blanks,
  /// blanks at the start of a line go (centring, indents), a line end is CR
  /// LF and no more than one blank line stands in a row; a control sequence
  /// goes whole, and any other control character but Backspace and the bell
  /// is '?'.
  std::string Filter(std::string_view text);

 private:
  void LineEnd(std::string& out);

  /// Nothing but blanks has been sent since the last line end.
  bool line_start_ = true;
  /// Line ends since the last character: at two, a blank line stands. A call
  /// starts as if one did, so the screens' first clears send nothing.
  int line_ends_ = 2;
};

}  // namespace door
