#include "pc/utf8_text.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

// The tests look at eight or sixteen bytes at a time: every byte value, at
// every place of texts a little longer than two such blocks, among printable
// ones, gives the answer a byte at a time would.
TEST(Utf8Text, PrintableAsciiTellsEveryByteAtEveryPlace) {
  for (size_t length = 1; length <= 33; ++length)
    for (size_t at = 0; at < length; ++at)
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        ASSERT_EQ(PrintableAscii(text), byte >= 0x20 && byte <= 0x7E) << length << " " << at << " " << byte;
      }
  EXPECT_TRUE(PrintableAscii(""));
}

TEST(Utf8Text, HoldsUtf8FindsAMultiByteCharacterAnywhere) {
  for (size_t length = 0; length <= 17; ++length)
    for (size_t at = 0; at <= length; ++at) {
      std::string text(length, 'a');
      EXPECT_FALSE(HoldsUtf8(text));
      EXPECT_TRUE(HoldsUtf8(text.substr(0, at) + "\xC3\xA9" + text.substr(at))) << length << " " << at;
      EXPECT_FALSE(HoldsUtf8(text.substr(0, at) + "\x82" + text.substr(at))) << length << " " << at;  // CP437's é
    }
}

}  // namespace
}  // namespace pc
