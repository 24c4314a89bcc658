#pragma once
// DOS text, line by line: the one place that says what ends a line. Unless
// told otherwise a line ends at CR LF, and also at a bare LF (Linux BBSes
// write drop files so) or a bare CR. A file that is written back line for
// line is read by its own line end instead (OwnLineEnd), so that a CR or LF
// inside one of its lines stays part of that line. A Ctrl-Z ends the text.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

/// What ends a line of a text.
enum class LineEnd : uint8_t {
  kAny,   ///< CR LF, a bare LF or a bare CR
  kCrLf,  ///< CR LF only
  kLf,    ///< LF only
  kCr,    ///< CR only
};

/// A text's own line end, from its first LF: CR LF when a CR stands before
/// it, else LF; CR only for a text that holds no LF but a CR; CR LF, DOS's,
/// for a text of one line. A CR inside the first line does not count.
LineEnd OwnLineEnd(std::string_view text);
/// The bytes a line end is written as (CR LF for kAny).
std::string_view LineEndBytes(LineEnd end);

/// Reads a text it does not own: the bytes must outlive the reader.
class TextReader {
 public:
  explicit TextReader(std::string_view text, LineEnd end = LineEnd::kAny);
  /// A temporary string would be gone before the first line is read.
  template <class S>
    requires std::same_as<S, std::string>
    explicit TextReader(S&&, LineEnd = LineEnd::kAny) = delete;

    /// True when no character is left to read.
    bool AtEnd() const { return pos_ >= text_.size(); }
    /// The next line without its line end; empty at the end of the text.
    std::string ReadLine() { return std::string(NextLine()); }
    /// As ReadLine, without a copy: the line as it stands in the text.
    std::string_view NextLine();
    /// Moves past the next line and its line end.
    void SkipLine() { NextLine(); }
    /// True when a line end is next.
    bool AtLineEnd() const { return LineEndLength() > 0; }
    /// Takes the line end that is next, if one is.
    void SkipLineEnd() { pos_ += LineEndLength(); }
    /// The next character without taking it; -1 at the end.
    int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(text_[pos_]); }
    /// Takes the next character; -1 at the end.
    int Get() { return AtEnd() ? -1 : static_cast<unsigned char>(text_[pos_++]); }
    /// Position in the text, for the readers that keep what follows.
    size_t position() const { return pos_; }
    /// Everything from the current position to the end, as it stands in the text.
    std::string Rest() const { return std::string(text_.substr(pos_)); }

   private:
    /// The length of the line end at the position: 0 for none.
    size_t LineEndLength() const;

    std::string_view text_;  // up to the Ctrl-Z
    LineEnd end_;
    size_t pos_ = 0;
};

}  // namespace pc
