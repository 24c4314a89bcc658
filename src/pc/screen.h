#pragma once
// The local text screen: 80 columns by 25 rows of CP437 characters with
// attributes, a cursor and a scrolling band. This model is the truth; the host
// console only paints it.
//
// Every byte written is shown as its CP437 glyph: control characters are not
// interpreted, as when a program writes to screen memory directly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  struct Cell {
    uint8_t ch = ' ';
    /// Foreground 0-15, +16 when blinking.
    uint8_t fg = 7;
    /// Background 0-7.
    uint8_t bg = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  Screen();

  /// Writes the bytes at the cursor in the current colour; a character written
  /// in column 80 moves the cursor to column 1 of the next row (scrolling the
  /// band when the cursor was on its last row).
  void Write(std::string_view bytes);
  /// Ends the line: column 1 of the next row, scrolling the band when needed.
  void NewLine();
  /// The next row, the column kept, scrolling the band when needed.
  void LineFeed();
  /// Blanks columns first..last of a row in the current colours; the cursor stays.
  void Erase(int row, int first, int last);
  /// Foreground 0 to 31 (16 and up blink), background 0 to 7.
  void SetColour(int foreground, int background);
  void SetForeground(int foreground);
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  /// Rows and columns count from 1.
  int Row() const { return row_; }
  int Column() const { return column_; }
  void Locate(int row, int column);
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }

  /// Restricts scrolling (and clearing) to rows top..bottom.
  void SetScrollBand(int top, int bottom);
  int band_top() const { return top_; }
  int band_bottom() const { return bottom_; }
  /// Clears the rows of the scrolling band in the current colours and puts the
  /// cursor in its first row, column 1.
  void ClearTextArea();

  const Cell& At(int row, int column) const { return cells_[Index(row)][Index(column)]; }
  /// The characters of one row, 80 bytes.
  std::string RowText(int row) const;
  /// A row's characters with trailing blanks removed.
  std::string RowTrimmed(int row) const;
  /// All rows, trimmed, joined by newlines (for test messages and dumps).
  std::string Dump() const;
  /// True when the text appears in some row.
  bool Contains(std::string_view text) const;

  /// Counts changes, so a painter can skip an unchanged screen.
  uint64_t version() const { return version_; }

 private:
  /// The array slot of a row or column counted from 1 (never below 1 here).
  static size_t Index(int from_one) { return static_cast<size_t>(from_one - 1); }
  void ScrollBand();
  /// Marks a change of the cells or the cursor for the painter.
  void Touch() { ++version_; }

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1, column_ = 1;
  int top_ = 1, bottom_ = kRows;
  uint8_t fg_ = 7, bg_ = 0;
  bool cursor_visible_ = true;
  uint64_t version_ = 0;
};

}  // namespace pc
