#pragma once
// The caller's character set at the line. The door's texts are CP437; a
// caller whose terminal speaks UTF-8 gets each CP437 character as its UTF-8
// form, and what he types in UTF-8 comes back as CP437. Control codes (below
// 20h and 7Fh) pass unchanged both ways, so CR LF, BS, the bell and the ANSI
// escapes keep working.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/utf8.h"

namespace host {

enum class Charset {
  kCp437,  ///< byte for byte
  kUtf8,
};

/// Reads a LORVO_CHARSET value: "cp437" (or empty) or "utf8".
[[nodiscard]] std::optional<Charset> ParseCharset(std::string_view text);

/// Appends the UTF-8 form of one CP437 byte.
void AppendCp437AsUtf8(uint8_t cp437, std::string& out);

/// Turns the caller's UTF-8 into CP437, one byte at a time, across reads.
class Utf8Decoder {
 public:
  /// Feeds one byte; appends a CP437 byte when a character completes. A
  /// character CP437 lacks gives '?', and so does each byte of a malformed
  /// sequence (an overlong form, a surrogate, a code past U+10FFFF, a stray
  /// continuation byte) and a character cut short.
  void Feed(uint8_t byte, std::string& out);

 private:
  pc::Utf8Reader reader_;
};

}  // namespace host
