#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

constexpr char32_t kBad = 0xFFFD;

/// What a reader makes of the bytes: each character, and kBad for each byte
/// that begins none and for each character cut short.
std::vector<char32_t> Read(const std::string& bytes) {
  Utf8Reader reader;
  std::vector<char32_t> out;
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    Utf8Reader::Step step = reader.Feed(byte);
    if (step == Utf8Reader::Step::kCutShort) {
      out.push_back(kBad);
      step = reader.Feed(byte);
    }
    if (step == Utf8Reader::Step::kChar) out.push_back(reader.code_point());
    if (step == Utf8Reader::Step::kBadStart) out.push_back(kBad);
  }
  if (reader.Pending()) out.push_back(kBad);
  return out;
}

TEST(Utf8Reader, TakesEachCharacterOnlyInItsShortestForm) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> read;
  } cases[] = {
      // The edges of each length.
      {"ASCII", "A\x7F", {'A', 0x7F}},
      {"two bytes, first and last", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
      {"three bytes, first and last", "\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
      {"four bytes, first and last", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
      // Overlong forms: every byte is bad, none gives the character it hides.
      {"overlong NUL", "\xC0\x80", {kBad, kBad}},
      {"overlong slash", "\xC0\xAF", {kBad, kBad}},
      {"overlong DEL", "\xC1\xBF", {kBad, kBad}},
      {"overlong in three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
      {"overlong U+07FF", "\xE0\x9F\xBF", {kBad, kBad, kBad}},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
      // Surrogates, halves or pairs, are no characters.
      {"high surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
      {"low surrogate", "\xED\xBF\xBF", {kBad, kBad, kBad}},
      // Nothing past U+10FFFF.
      {"U+110000", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"F5 lead", "\xF5\x80\x80\x80", {kBad, kBad, kBad, kBad}},
      {"FE and FF", "\xFE\xFF", {kBad, kBad}},
      // Broken sequences, and what follows them.
      {"stray continuation", "\x80" "a", {kBad, 'a'}},
      {"cut short by ASCII", "\xE2\x95" "a", {kBad, 'a'}},
      {"cut short by a new character", "\xC3\xC3\xA9", {kBad, 0xE9}},
      {"cut short at the end", "\xF0\x9F\x98", {kBad}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.read) << c.what;
}

TEST(Utf8Reader, EncodesWhatItDecodes) {
  for (char32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    AppendUtf8(cp, bytes);
    EXPECT_EQ(Read(bytes), std::vector<char32_t>{cp}) << std::hex << static_cast<uint32_t>(cp);
  }
}

}  // namespace
}  // namespace pc
