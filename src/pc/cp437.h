#pragma once
// Code page 437, the PC's character set: each byte's glyph as a Unicode code
// point, a plain-ASCII look-alike for terminals that cannot show Unicode, and
// the way back from Unicode to a byte.
//
// The PC screen shows every byte as a glyph, the control bytes included (0x1B
// is an arrow, not an escape), so neither table yields a control character.

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

/// The glyph of a CP437 byte. 0x00 is a blank; 0x01-0x1F and 0x7F are the
/// PC's symbols (smileys, card suits, arrows, the house).
char32_t Cp437ToUnicode(uint8_t byte);

/// A printable ASCII character (0x20-0x7E) that looks like the byte's glyph:
/// lines as + - |, blocks as #, accented letters as the bare letter.
char Cp437ToAscii(uint8_t byte);

/// The CP437 byte for a code point, or '?' when the code page has none.
/// U+0000-U+007F map to themselves; the symbol glyphs of the control bytes map
/// to those bytes (U+2190 to 0x1B), so an input path must decide what a
/// control byte from such a glyph means. A few look-alike code points map too
/// (Greek small beta to 0xE1, micro sign and small mu to 0xE6).
uint8_t UnicodeToCp437(char32_t code_point);

/// The CP437 byte a character typed by the caller or the sysop stands for:
/// ASCII as itself, and a symbol glyph of a control byte (a pasted arrow or
/// smiley) as '?', since it is text, not ESC, Enter or Backspace.
uint8_t TypedCp437(char32_t code_point);

/// CP437 bytes as text for a terminal: UTF-8 glyphs, or the ASCII look-alikes.
/// No control character survives.
std::string Cp437ToDisplay(std::string_view bytes, bool utf8);

}  // namespace pc
