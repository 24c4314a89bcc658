#pragma once
// UTF-8, strict both ways (the caller's line, the console's keys, the sysop's
// own files): a character has only its shortest form, and neither surrogates
// (U+D800-U+DFFF) nor anything above U+10FFFF is a character. So no byte
// sequence can pass for a control code or a character it does not spell
// (C0 80 is not NUL, ED A0 80 is nothing).

#include <cstdint>
#include <string>

namespace pc {

/// Appends the UTF-8 encoding of a code point (U+0000-U+10FFFF).
void AppendUtf8(char32_t code_point, std::string& out);

/// Decodes UTF-8 a byte at a time, across reads, keeping only the character
/// begun.
class Utf8Reader {
 public:
  enum class Step {
    kChar,      ///< the byte completes a character: code_point()
    kMore,      ///< the byte was taken; the character needs more
    kBadStart,  ///< the byte begins no character (a continuation byte, C0, C1, F5-FF)
    kCutShort,  ///< the byte does not continue the character begun, which is dropped; the byte is not taken
  };

  Step Feed(uint8_t byte);
  /// True while a character is begun and not complete.
  bool Pending() const { return need_ > 0; }
  /// The first byte of the character begun (or of the last one read).
  uint8_t lead() const { return lead_; }
  /// The character the last kChar completed.
  char32_t code_point() const { return code_; }
  /// Drops a character begun.
  void Reset() { need_ = 0; }

 private:
  uint8_t lead_ = 0;
  /// The range the next continuation byte must lie in: narrower after E0, ED,
  /// F0 and F4, which is what rules out overlong forms, surrogates and
  /// characters past U+10FFFF.
  uint8_t low_ = 0x80, high_ = 0xBF;
  int need_ = 0;
  char32_t code_ = 0;
};

}  // namespace pc
