/*
 * Cuts a text at its first Ctrl-Z and walks the rest with one position that only moves forward.
 * LineEndLength tells whether a line end of the chosen kind stands at that position; NextLine
 * advances until one does, then steps over it and returns a view of the line.
 */
#include "pc/text_reader.h"

namespace pc {

namespace {

std::string_view UpToCtrlZ(std::string_view text) { return text.substr(0, text.find('\x1A')); }

}  // namespace

LineEnd OwnLineEnd(std::string_view text) {
  text = UpToCtrlZ(text);
  const size_t lf = text.find('\n');
  // In "A\rB\r\n" the LF is at 4 and the CR at 3 decides. An LF at 0 has no byte before it, hence
  // the test of lf first.
  if (lf != std::string_view::npos) return lf > 0 && text[lf - 1] == '\r' ? LineEnd::kCrLf : LineEnd::kLf;
  return text.find('\r') != std::string_view::npos ? LineEnd::kCr : LineEnd::kCrLf;
}

std::string_view LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::kLf: return "\n";
    case LineEnd::kCr: return "\r";
    case LineEnd::kAny:
    case LineEnd::kCrLf: break;
  }
  return "\r\n";
}

TextReader::TextReader(std::string_view text, LineEnd end) : text_(UpToCtrlZ(text)), end_(end) {}

size_t TextReader::LineEndLength() const {
  if (AtEnd()) return 0;
  const char c = text_[pos_];
  const bool lf_next = pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n';
  switch (end_) {
    // CR CR LF counts as two line ends here: 1 byte, then 2.
    case LineEnd::kAny: return c == '\n' ? 1 : c == '\r' ? (lf_next ? 2 : 1) : 0;
    case LineEnd::kCrLf: return c == '\r' && lf_next ? 2 : 0;
    case LineEnd::kLf: return c == '\n' ? 1 : 0;
    case LineEnd::kCr: return c == '\r' ? 1 : 0;
  }
  return 0;
}

std::string_view TextReader::NextLine() {
  const size_t start = pos_;
  const size_t size = text_.size();
  const char* data = text_.data();
  if (end_ == LineEnd::kAny) {
    while (pos_ < size && data[pos_] != '\r' && data[pos_] != '\n') ++pos_;
  } else {
    // Only the text's own line end ends the line: a CR or LF on its own is part of it.
    while (pos_ < size && LineEndLength() == 0) ++pos_;
  }
  std::string_view line = text_.substr(start, pos_ - start);
  // Adds 0 at the end of the text, so a last line without a line end needs no special case.
  SkipLineEnd();
  return line;
}

}  // namespace pc
