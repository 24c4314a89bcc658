/*
 * Walks one position forward through a text cut at its first Ctrl-Z, handing out lines as views
 * between line ends.
 */
#include "pc/text_reader.h"

namespace pc {

TextReader::TextReader(std::string_view text) : text_(text.substr(0, text.find('\x1A'))) {}

std::string_view TextReader::NextLine() {
  const size_t start = pos_;
  const size_t size = text_.size();
  const char* data = text_.data();
  while (pos_ < size && data[pos_] != '\r' && data[pos_] != '\n') ++pos_;
  std::string_view line = text_.substr(start, pos_ - start);
  SkipLineEnd();
  return line;
}

void TextReader::SkipLineEnd() {
  if (AtEnd()) return;
  if (text_[pos_] == '\n') {
    ++pos_;
  } else if (text_[pos_] == '\r') {
    ++pos_;
    // CR CR LF is two line ends, with an empty line between.
    if (!AtEnd() && text_[pos_] == '\n') ++pos_;
  }
}

}  // namespace pc
