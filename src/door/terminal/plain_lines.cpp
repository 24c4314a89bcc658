/*
 * Turns text bound for a caller into plain lines, one byte at a time. Filter drops or replaces
 * what cannot be read aloud and leaves line ends to LineEnd; both share the line state, which
 * lasts from one call to the next, so a line may arrive in pieces.
 */
#include "door/terminal/plain_lines.h"

namespace door {

namespace {
constexpr char kBackspace = 8;
constexpr char kBell = 7;
constexpr char kEscape = 27;

/// The end of the control sequence (ESC [ ... final) that starts at `pos`, or `pos` when none does.
size_t SequenceEnd(std::string_view text, size_t pos) {
  if (pos + 1 >= text.size() || text[pos + 1] != '[') return pos;
  for (size_t end = pos + 2; end < text.size(); ++end)
    if (text[end] >= 0x40 && text[end] <= 0x7E) return end;
  return text.size() - 1;
}

}  // namespace

bool IsDrawingCharacter(unsigned char byte) { return (byte >= 0xB0 && byte <= 0xDF) || byte == 0xFE; }

std::string PlainLines::Filter(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      LineEnd(out);
      continue;
    }
    if (IsDrawingCharacter(static_cast<unsigned char>(c))) c = ' ';
    // Drawing characters are blanks by now, so a box's left edge goes with the indent.
    if (c == ' ' && line_start_) continue;
    if (c == kEscape && SequenceEnd(text, i) != i) {
      i = SequenceEnd(text, i);
      continue;
    }
    if (c == kBackspace || c == kBell) {
      out += c;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    out += c;
    line_start_ = false;
    line_ends_ = 0;
  }
  return out;
}

void PlainLines::LineEnd(std::string& out) {
  line_start_ = true;
  // Of three line ends after a character, the third is dropped.
  if (line_ends_ >= 2) return;
  ++line_ends_;
  out += "\r\n";
}

}  // namespace door
