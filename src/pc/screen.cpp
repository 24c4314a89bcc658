/*
 * Keeps a grid of cells, each stored with the colours current when it was filled, and a cursor
 * that written text moves through it. Write fills cells and leaves the end of a full row to
 * NewLine, which steps down or has ScrollBand move the band up. The cursor is kept inside the grid
 * throughout, and Write indexes the cells unchecked on that ground.
 */
#include "pc/screen.h"

#include <algorithm>

#include "pc/text.h"

namespace pc {

Screen::Screen() = default;

void Screen::Write(std::string_view bytes) {
  // A row's worth at a time: the characters up to column 80, the last of
  // which ends the line.
  while (!bytes.empty()) {
    // At column 78 room is 3: of "ABCDE" three cells are filled, the line ends, and the next pass
    // writes "DE" from column 1.
    size_t room = static_cast<size_t>(kColumns - column_ + 1);
    size_t count = std::min(room, bytes.size());
    Cell* cell = &cells_[Index(row_)][Index(column_)];
    for (size_t i = 0; i < count; ++i) cell[i] = Cell{static_cast<uint8_t>(bytes[i]), fg_, bg_};
    version_ += count;  // a change each, as each character is one
    bytes.remove_prefix(count);
    if (count < room) {
      column_ += static_cast<int>(count);
    } else {
      column_ = kColumns;
      NewLine();
    }
  }
}

void Screen::NewLine() {
  column_ = 1;
  // Only the band's last row scrolls; a cursor below the band steps down as far as row 25 and
  // stays there.
  if (row_ == bottom_) {
    ScrollBand();
  } else if (row_ < kRows) {
    ++row_;
  }
  ++version_;
}

void Screen::LineFeed() {
  int column = column_;
  NewLine();
  column_ = column;
}

void Screen::Erase(int row, int first, int last) {
  row = std::clamp(row, 1, kRows);
  for (int c = std::max(first, 1); c <= std::min(last, kColumns); ++c)
    cells_[Index(row)][Index(c)] = Cell{' ', fg_, bg_};
  Touch();
}

void Screen::ScrollBand() {
  // Goes from the top down, so that each row is copied up before it is overwritten. A band of one
  // row skips the loop and is just blanked.
  for (size_t r = Index(top_); r < Index(bottom_); ++r) {
    cells_[r] = cells_[r + 1];
    Touch();
  }
  cells_[Index(bottom_)].fill(Cell{' ', fg_, bg_});
  Touch();
}

void Screen::SetColour(int foreground, int background) {
  fg_ = static_cast<uint8_t>(foreground & 31);
  bg_ = static_cast<uint8_t>(background & 7);
}

void Screen::SetForeground(int foreground) { fg_ = static_cast<uint8_t>(foreground & 31); }

void Screen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  ++version_;
}

void Screen::SetScrollBand(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  // Clamped against the new top, so the band holds at least one row: (30, 10) gives 25 to 25.
  bottom_ = std::clamp(bottom, top_, kRows);
  if (row_ < top_ || row_ > bottom_) row_ = top_;
}

void Screen::ClearTextArea() {
  for (size_t r = Index(top_); r <= Index(bottom_); ++r) {
    cells_[r].fill(Cell{' ', fg_, bg_});
    Touch();
  }
  row_ = top_;
  column_ = 1;
}

std::string Screen::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (size_t c = 0; c < text.size(); ++c) text[c] = static_cast<char>(cells_[Index(row)][c].ch);
  return text;
}

std::string Screen::RowTrimmed(int row) const { return std::string(TrimmedRight(RowText(row))); }

std::string Screen::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += RowTrimmed(r);
    out += '\n';
  }
  return out;
}

bool Screen::Contains(std::string_view text) const {
  // Rows are searched one at a time, so text that wraps onto the next row is not found.
  for (int r = 1; r <= kRows; ++r)
    if (RowText(r).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace pc
