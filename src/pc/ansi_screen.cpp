/*
 * Cuts a stream of ANSI bytes into text, control characters and escape sequences, and draws them
 * on the PC screen model. ForEachAnsiPiece does the cutting both for drawing and for
 * WithoutSequences, so the two agree on where a sequence ends. AnsiScreen::Write asks ScreenShows
 * before it hands a sequence to Sequence, which relies on that check for the form of its
 * parameters. Colours are kept as ANSI numbers and flags until ApplyColours turns them into the
 * PC's.
 */
#include "pc/ansi_screen.h"

#include <algorithm>
#include <vector>

namespace pc {

namespace {

constexpr char kEscape = 27;
constexpr std::string_view kControls = "\r\n\b\t\a";
/// The PC's colour for each ANSI colour number (ANSI has red at 1, the PC blue).
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kTabWidth = 8;

// The range takes in ':' and '<' to '?' as well as digits and ';', so that ESC [2:3m is read whole
// and then refused, not left half as text.
bool IsParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

bool OnlyNumbers(std::string_view parameters) {
  return parameters.find_first_not_of("0123456789;") == std::string_view::npos;
}

bool ShownColour(int n) {
  return n == 0 || n == 1 || n == 5 || n == 7 || n == 22 || n == 25 || n == 27 || (n >= 30 && n <= 37) || n == 39 ||
         (n >= 40 && n <= 47) || n == 49;
}

/// The piece that starts with the ESC at `pos`.
AnsiPiece SequenceAt(std::string_view bytes, size_t pos) {
  AnsiPiece piece;
  // An ESC with no '[' after it gives up one byte alone: the byte that follows is read afresh, so
  // ESC A still writes the A.
  if (pos + 1 >= bytes.size() || bytes[pos + 1] != '[') {
    piece.kind = AnsiPiece::Kind::kLoneEscape;
    piece.bytes = bytes.substr(pos, 1);
    return piece;
  }
  size_t at = pos + 2;
  if (at < bytes.size() && std::string_view("?=<>").find(bytes[at]) != std::string_view::npos) piece.mark = bytes[at++];
  const size_t parameters = at;
  while (at < bytes.size() && (IsParameterByte(bytes[at]) || IsIntermediateByte(bytes[at]))) ++at;
  piece.parameters = bytes.substr(parameters, at - parameters);
  if (at < bytes.size() && IsFinalByte(bytes[at])) {
    piece.kind = AnsiPiece::Kind::kSequence;
    piece.final = bytes[at];
    piece.bytes = bytes.substr(pos, at + 1 - pos);
  } else {
    // Either the bytes have ended or a byte that cannot belong to a sequence stands here, such as
    // a CR; it is left to begin the next piece.
    piece.kind = AnsiPiece::Kind::kCutShort;
    piece.bytes = bytes.substr(pos, at - pos);
  }
  return piece;
}

}  // namespace

std::vector<int> SequenceNumbers(std::string_view parameters) {
  std::vector<int> numbers(1, 0);
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // The cap holds at each digit, so a long run of digits cannot overflow the int: 123456 goes
      // 1234, then 9999, and stays there.
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    }
  }
  return numbers;
}

// Each piece takes at least one byte, so the walk ends. The views passed on point into the
// caller's bytes and hold only as long as those do.
void ForEachAnsiPiece(std::string_view bytes, const std::function<void(const AnsiPiece&)>& piece) {
  for (size_t pos = 0; pos < bytes.size();) {
    if (bytes[pos] == kEscape) {
      AnsiPiece sequence = SequenceAt(bytes, pos);
      pos += sequence.bytes.size();
      piece(sequence);
    } else if (kControls.find(bytes[pos]) != std::string_view::npos) {
      piece({AnsiPiece::Kind::kControl, bytes.substr(pos, 1)});
      ++pos;
    } else {
      size_t end = pos;
      while (end < bytes.size() && bytes[end] != kEscape && kControls.find(bytes[end]) == std::string_view::npos) ++end;
      piece({AnsiPiece::Kind::kText, bytes.substr(pos, end - pos)});
      pos = end;
    }
  }
}

bool ScreenShows(const AnsiPiece& sequence) {
  if (sequence.kind != AnsiPiece::Kind::kSequence || !OnlyNumbers(sequence.parameters)) return false;
  const std::vector<int> numbers = SequenceNumbers(sequence.parameters);
  const int first = numbers[0];
  if (sequence.mark == '?' || sequence.mark == '=') {
    const bool wrap_on = sequence.final == 'h' && sequence.parameters == "7";
    const bool cursor = sequence.mark == '?' && sequence.parameters == "25";
    return wrap_on || (cursor && (sequence.final == 'h' || sequence.final == 'l'));
  }
  if (sequence.mark != 0) return false;
  switch (sequence.final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': return numbers.size() == 1;
    case 'H':
    case 'f': return numbers.size() <= 2;
    case 's':
    case 'u': return sequence.parameters.empty();
    case 'J':
    case 'K': return numbers.size() == 1 && first <= 2;
    // One number outside the set refuses the whole sequence: in 38;5;208 the 5 would otherwise
    // turn blink on.
    case 'm': return std::all_of(numbers.begin(), numbers.end(), ShownColour);
    default: return false;
  }
}

std::string WithoutSequences(std::string_view bytes) {
  std::string plain;
  ForEachAnsiPiece(bytes, [&](const AnsiPiece& piece) {
    if (piece.kind == AnsiPiece::Kind::kText || piece.kind == AnsiPiece::Kind::kControl) plain += piece.bytes;
  });
  return plain;
}

AnsiScreen::AnsiScreen(Screen& screen) : screen_(screen) { ApplyColours(); }

// Colours and the saved position last from one call to the next, but a sequence split between two
// calls does not: its first half is dropped as cut short and the rest is drawn as text.
void AnsiScreen::Write(std::string_view bytes) {
  ForEachAnsiPiece(bytes, [this](const AnsiPiece& piece) {
    switch (piece.kind) {
      case AnsiPiece::Kind::kText: screen_.Write(piece.bytes); break;
      case AnsiPiece::Kind::kControl: Control(piece.bytes[0]); break;
      case AnsiPiece::Kind::kSequence:
        if (ScreenShows(piece)) Sequence(piece);
        break;
      case AnsiPiece::Kind::kLoneEscape:
      case AnsiPiece::Kind::kCutShort: break;
    }
  });
}

void AnsiScreen::Control(char c) {
  switch (c) {
    case '\r': screen_.Locate(screen_.Row(), 1); break;
    case '\n': screen_.LineFeed(); break;
    case '\b': screen_.Locate(screen_.Row(), screen_.Column() - 1); break;
    // Tab stops lie at columns 9, 17 and so on: from column 2 this gives 1 / 8 * 8 + 8 + 1 = 9,
    // and from 9 it gives 17.
    case '\t': screen_.Locate(screen_.Row(), (screen_.Column() - 1) / kTabWidth * kTabWidth + kTabWidth + 1); break;
    default: break;  // the bell: the local console does not sound
  }
}

void AnsiScreen::MoveTo(int row, int column) {
  screen_.Locate(std::clamp(row, screen_.band_top(), screen_.band_bottom()), column);
}

void AnsiScreen::Sequence(const AnsiPiece& sequence) {
  const std::vector<int> n = SequenceNumbers(sequence.parameters);
  const int count = std::max(n[0], 1);
  const int row = screen_.Row(), column = screen_.Column();
  switch (sequence.final) {
    case 'A': MoveTo(row - count, column); break;
    case 'B': MoveTo(row + count, column); break;
    case 'C': MoveTo(row, column + count); break;
    case 'D': MoveTo(row, column - count); break;
    case 'H':
    // Rows count from the band's top: with a band of 1 to 23, row 25 comes out as 25 and MoveTo
    // brings it back to 23.
    case 'f': MoveTo(screen_.band_top() - 1 + std::max(n[0], 1), n.size() > 1 ? std::max(n[1], 1) : 1); break;
    case 's': saved_row_ = row, saved_column_ = column; break;
    case 'u': MoveTo(saved_row_, saved_column_); break;
    case 'J':
      if (n[0] == 2) {
        screen_.ClearTextArea();  // and home, as ANSI.SYS does
        break;
      }
      for (int r = screen_.band_top(); r <= screen_.band_bottom(); ++r)
        if ((n[0] == 0 && r > row) || (n[0] == 1 && r < row)) screen_.Erase(r, 1, Screen::kColumns);
      // The loop above left out the cursor's row, which is erased only in part: from the cursor on
      // for 0, from column 1 to the cursor for 1.
      screen_.Erase(row, n[0] == 0 ? column : 1, n[0] == 0 ? Screen::kColumns : column);
      break;
    case 'K': screen_.Erase(row, n[0] == 0 ? column : 1, n[0] == 1 ? column : Screen::kColumns); break;
    case 'm': Colours(sequence.parameters); break;
    case 'h':
    case 'l':
      if (sequence.parameters == "25") screen_.SetCursorVisible(sequence.final == 'h');
      break;
    default: break;
  }
}

void AnsiScreen::Colours(std::string_view parameters) {
  // Numbers act in order, so 1;0 ends plain and 0;1 ends bold; an empty list reads as 0 and
  // resets.
  for (int n : SequenceNumbers(parameters)) {
    if (n == 0) {
      foreground_ = 7, background_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (n == 1 || n == 22) {
      bold_ = n == 1;
    } else if (n == 5 || n == 25) {
      blink_ = n == 5;
    } else if (n == 7 || n == 27) {
      reverse_ = n == 7;
    } else if (n >= 30 && n <= 37) {
      foreground_ = n - 30;
    } else if (n == 39) {
      foreground_ = 7;
    } else if (n >= 40 && n <= 47) {
      background_ = n - 40;
    } else if (n == 49) {
      background_ = 0;
    }
  }
  ApplyColours();
}

void AnsiScreen::ApplyColours() {
  int fg = kPcColour[foreground_] + (bold_ ? 8 : 0), bg = kPcColour[background_];
  // Bold's 8 must not follow the foreground into the background: 1;33;40;7 gives 14 on 0, swapped
  // to 0 on 14, and the mask leaves 6.
  if (reverse_) std::swap(fg, bg), bg &= 7;
  screen_.SetColour(fg + (blink_ ? 16 : 0), bg);
}

}  // namespace pc
