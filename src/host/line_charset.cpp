#include "host/line_charset.h"

#include "pc/cp437.h"
#include "pc/utf8.h"

namespace host {

std::optional<Charset> ParseCharset(std::string_view text) {
  if (text.empty() || text == "cp437") return Charset::kCp437;
  if (text == "utf8" || text == "utf-8") return Charset::kUtf8;
  return std::nullopt;
}

void AppendCp437AsUtf8(uint8_t cp437, std::string& out) {
  // Control codes stay control codes on a line; only the upper half has
  // glyphs to translate.
  if (cp437 < 0x80)
    out.push_back(static_cast<char>(cp437));
  else
    pc::AppendUtf8(pc::Cp437ToUnicode(cp437), out);
}

void Utf8Decoder::Feed(uint8_t byte, std::string& out) {
  switch (reader_.Feed(byte)) {
    case pc::Utf8Reader::Step::kChar:
      out.push_back(static_cast<char>(pc::TypedCp437(reader_.code_point())));
      return;
    case pc::Utf8Reader::Step::kMore:
      return;
    case pc::Utf8Reader::Step::kBadStart:
      out.push_back('?');
      return;
    case pc::Utf8Reader::Step::kCutShort:
      // What was begun stands for one unknown character; the byte starts anew.
      out.push_back('?');
      Feed(byte, out);
      return;
  }
}

}  // namespace host
