#include "pc/text_reader.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(TextReader, TakesCrLfBareLfAndBareCrAndStopsAtCtrlZ) {
  TextReader r("one\r\ntwo\nthree\rfour\r\r\nsix\x1A" "after");
  for (const char* line : {"one", "two", "three", "four", "", "six"}) EXPECT_EQ(r.ReadLine(), line);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.ReadLine(), "");
  EXPECT_EQ(r.Rest(), "");
}

TEST(TextReader, LineEndsAreTakenOneAtATime) {
  std::string text = "a,\r\n\nb";
  TextReader r(text);
  EXPECT_EQ(r.Get(), 'a');
  EXPECT_FALSE(r.AtLineEnd());
  EXPECT_EQ(r.Get(), ',');
  EXPECT_TRUE(r.AtLineEnd());
  r.SkipLineEnd();  // CR LF is one line end
  EXPECT_EQ(r.position(), 4u);
  r.SkipLineEnd();
  r.SkipLineEnd();  // not at a line end: nothing taken
  EXPECT_EQ(r.Rest(), "b");
  r.SkipLine();
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.AtLineEnd());
}

}  // namespace
}  // namespace pc
