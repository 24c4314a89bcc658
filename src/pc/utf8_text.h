#pragma once
// UTF-8 at the sysop's side: his own files (the question source, the door's
// texts) are UTF-8 and become the door's code page 437.

#include <string>
#include <string_view>

namespace pc {

/// The result of turning a UTF-8 line into CP437.
struct Cp437Line {
  std::string bytes;  ///< the CP437 text, when the whole line went
  std::string fault;  ///< empty, or why it could not (which character, which column)
};

/// Turns a line of UTF-8 into CP437. Typographic quotes, dashes and the
/// ellipsis become their plain forms; any other character without a CP437
/// form, a control character or a malformed sequence is a fault.
/// A fault names its column counting from `first_column`: the column of the
/// text's first character in the line it stands in.
Cp437Line Utf8LineToCp437(std::string_view utf8, size_t first_column = 1);

/// The columns the UTF-8 text takes: its characters (each byte that does not
/// continue a character counts one).
size_t Utf8Columns(std::string_view utf8);

/// Why a text is not UTF-8 without control characters ("column 3: byte
/// 0xE9 is not UTF-8"), or empty when it is. The control characters are
/// C0's, DEL and C1's (U+0080 to U+009F), every one a terminal may act on.
std::string Utf8TextFault(std::string_view utf8);

/// The text as a message may quote it to the sysop's terminal: each control
/// character and each byte that is not UTF-8 as "?".
std::string ShownText(std::string_view text);

/// True when every byte is printable ASCII (0x20 to 0x7E): text that is the
/// same in UTF-8 and in code page 437, with nothing a terminal acts on.
bool PrintableAscii(std::string_view bytes);

/// True when the bytes hold at least one well-formed multi-byte UTF-8
/// character: text written as UTF-8 rather than in the door's code page.
bool HoldsUtf8(std::string_view bytes);

}  // namespace pc
