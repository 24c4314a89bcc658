#pragma once
// DOS text, line by line: the one place that says what ends a line. A line
// ends at CR LF, and also at a bare LF (Linux BBSes write drop files so) or a
// bare CR; a Ctrl-Z ends the text.

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

/// Reads a text it does not own: the bytes must outlive the reader.
class TextReader {
 public:
  explicit TextReader(std::string_view text);
  /// A temporary string would be gone before the first line is read.
  template <class S>
    requires std::same_as<S, std::string>
  explicit TextReader(S&&) = delete;

  /// True when no character is left to read.
  bool AtEnd() const { return pos_ >= text_.size(); }
  /// The next line without its line end; empty at the end of the text.
  std::string ReadLine() { return std::string(NextLine()); }
  /// As ReadLine, without a copy: the line as it stands in the text.
  std::string_view NextLine();
  /// Moves past the next line and its line end.
  void SkipLine() { NextLine(); }
  /// True when a line end (CR or LF) is next.
  bool AtLineEnd() const { return !AtEnd() && (text_[pos_] == '\r' || text_[pos_] == '\n'); }
  /// Takes the line end that is next (CR LF, LF or CR), if one is.
  void SkipLineEnd();
  /// The next character without taking it; -1 at the end.
  int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(text_[pos_]); }
  /// Takes the next character; -1 at the end.
  int Get() { return AtEnd() ? -1 : static_cast<unsigned char>(text_[pos_++]); }
  /// Position in the text, for the readers that keep what follows.
  size_t position() const { return pos_; }
  /// Everything from the current position to the end, as it stands in the text.
  std::string Rest() const { return std::string(text_.substr(pos_)); }

 private:
  std::string_view text_;  // up to the Ctrl-Z
  size_t pos_ = 0;
};

}  // namespace pc
