#pragma once
// The encodings the Open Trivia Database sends its texts in: HTML entities
// (its default), RFC 3986 percent-encoding ("url3986") and base64. Each
// decoder gives the text's bytes, which the caller then checks as UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace tools {

enum class TextEncoding { kDetect, kHtml, kUrl3986, kBase64 };

/// The encoding a name gives ("default" or "html", "url3986", "base64");
/// nothing for another name.
std::optional<TextEncoding> TextEncodingNamed(std::string_view name);

/// Named entities (&eacute;, from libxml2's table of HTML's) and numeric ones
/// (&#233;, &#xE9;) as UTF-8; an ampersand that begins no entity stays.
std::string DecodeHtmlEntities(std::string_view text);
/// %XX as the byte it stands for; nothing when a % is not followed by two
/// hexadecimal digits.
std::optional<std::string> DecodeUrl3986(std::string_view text);
/// Base64 (RFC 4648, padded); nothing when the text is not that.
std::optional<std::string> DecodeBase64(std::string_view text);

/// The text without the characters that show nothing (the soft hyphen,
/// zero-width spaces and joiners, the direction marks, the word joiner, the
/// byte-order mark): the database's texts carry some, and code page 437
/// has none of them.
std::string WithoutInvisibles(std::string_view utf8);
/// The same, in place.
void DropInvisibles(std::string& utf8);

/// Decodes a text; nothing when it is not in the encoding (kDetect is kHtml).
std::optional<std::string> DecodeText(std::string_view text, TextEncoding encoding);
/// The same into `out`, whose room is reused; false when it is not in the encoding.
bool DecodeTextInto(std::string_view text, TextEncoding encoding, std::string& out);

/// The encoding of a record, told by its type (which is "multiple" or
/// "boolean" in every encoding) and its question (url3986 has no spaces);
/// kDetect when the two cannot tell.
TextEncoding DetectEncoding(std::string_view type, std::string_view question);

}  // namespace tools
