#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pc/utf8.h"

namespace pc {

namespace {

// Glyphs of 0x00-0x1F: the PC shows a blank for 0x00 and symbols for the rest.
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // blank ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // ↑↓→←∟↔▲▼
};

// Glyphs of 0x80-0xFF.
constexpr char16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // °∙·√ⁿ²■ and no-break space
};

// ASCII look-alikes of 0x00-0x1F and 0x80-0xFF, one character per byte.
constexpr char kLowAscii[33] =
    " oO****.#o#mfdd*><|!PS_|^v><L-^v";  // blank ☺☻♥♦♣♠• ◘○◙♂♀♪♫☼ ►◄↕‼¶§▬↨ ↑↓→←∟↔▲▼
constexpr char kHighAscii[129] =
    "CueaaaaceeeiiiAA"   // ÇüéâäàåçêëèïîìÄÅ
    "EaAooouuyOUcLYPf"   // ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--%%!<>"   // áíóúñÑªº¿⌐¬½¼¡«»
    ".:%|++++++|+++++"   // ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "++++-++++++++=++"   // └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "+++++++++++#####"   // ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "aBGpEsutFTOd8fen"   // αßΓπΣσµτΦΘΩδ∞φεn
    "=+><||/~o..vn2# ";  // ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ and no-break space

static_assert(sizeof kLowAscii == 33 && sizeof kHighAscii == 129);

constexpr char32_t GlyphOf(int byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return 0x2302;  // ⌂
  if (byte < 0x80) return static_cast<char32_t>(byte);
  return kHighGlyphs[byte - 0x80];
}

// The way back: every glyph of 0x01-0xFF, then the look-alikes, sorted by code point.
struct Back {
  char32_t code_point;
  uint8_t byte;
};

constexpr std::pair<char32_t, uint8_t> kAliases[] = {
    {0x03B2, 0xE1},  // Greek small beta, drawn like sharp s
    {0x03BC, 0xE6},  // Greek small mu, the micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary summation
    {0x2205, 0xED},  // empty set
    {0x03D5, 0xED},  // phi symbol
    {0x2208, 0xEE},  // element of
    {0x220E, 0xFE},  // end of proof
    {0x00A6, 0x7C},  // broken bar
};

// 0x01-0xFF less the 95 printable ASCII characters, plus the look-alikes.
constexpr size_t kBackSize = 255 - 95 + std::size(kAliases);

constexpr std::array<Back, kBackSize> MakeBack() {
  std::array<Back, kBackSize> back{};
  size_t n = 0;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;  // ASCII maps to itself
    back[n++] = Back{GlyphOf(byte), static_cast<uint8_t>(byte)};
  }
  for (auto [code_point, byte] : kAliases) back[n++] = Back{code_point, byte};
  if (n != kBackSize) throw "kBackSize does not match the tables";  // fails the constant evaluation
  std::sort(back.begin(), back.end(),
            [](const Back& a, const Back& b) { return a.code_point < b.code_point; });
  return back;
}

constexpr std::array<Back, kBackSize> kBack = MakeBack();

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return GlyphOf(byte); }

char Cp437ToAscii(uint8_t byte) {
  if (byte < 0x20) return kLowAscii[byte];
  if (byte == 0x7F) return '^';  // ⌂
  if (byte < 0x80) return static_cast<char>(byte);
  return kHighAscii[byte - 0x80];
}

uint8_t UnicodeToCp437(char32_t code_point) {
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  auto it = std::lower_bound(kBack.begin(), kBack.end(), code_point,
                             [](const Back& entry, char32_t cp) { return entry.code_point < cp; });
  if (it != kBack.end() && it->code_point == code_point) return it->byte;
  return '?';
}

uint8_t TypedCp437(char32_t code_point) {
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  uint8_t byte = UnicodeToCp437(code_point);
  return byte < 0x20 || byte == 0x7F ? '?' : byte;
}

std::string Cp437ToDisplay(std::string_view bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size() * (utf8 ? 3 : 1));
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (utf8)
      AppendUtf8(Cp437ToUnicode(byte), out);
    else
      out += Cp437ToAscii(byte);
  }
  return out;
}

}  // namespace pc
