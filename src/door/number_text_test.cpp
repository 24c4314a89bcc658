#include "door/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace door {
namespace {

TEST(NumberText, SingleNumbersAsTheDoorShowsThem) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {120, " 120"},
      {-120, "-120"},
      {0, " 0"},
      {-0.0f, " 0"},  // no sign for a zero
      {5, " 5"},
      {1.5f, " 1.5"},
      {0.5f, " .5"},  // no zero before the point
      {-0.25f, "-.25"},
      {10.25f, " 10.25"},
      {1.0f / 3, " .3333333"},  // 7 significant digits
      {2.0f / 3, " .6666667"},
      {1234567, " 1234567"},
      {-9999999, "-9999999"},
      {12345678, " 1.234568E+07"},  // past 7 digits: an exponent
      {1e7f, " 1E+07"},
      {-2.5e10f, "-2.5E+10"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, DoubleAndWholeNumbers) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {120, " 120"},
      {-0.5, "-.5"},
      {0.1, " .1"},
      {1.0 / 3, " .3333333333333333"},  // 16 significant digits
      {1234567890123456.0, " 1234567890123456"},
      {12345678901234567.0, " 1.234567890123457D+16"},  // a double's exponent is marked D
      {-1e20, "-1D+20"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  EXPECT_EQ(NumberText(int32_t{42}), " 42");
  EXPECT_EQ(NumberText(int32_t{-42}), "-42");
  EXPECT_EQ(NumberText(int32_t{0}), " 0");
}

TEST(TextValue, ReadsSignDigitsAndPointThenStops) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      // Whole numbers, as NumberText writes them and as files hold them.
      {" 120", 120},
      {"120", 120},
      {"-120", -120},
      {"+7", 7},
      {"0042", 42},
      // Fractions.
      {"1.5", 1.5},
      {".5", 0.5},
      {"-.25", -0.25},
      {"0.3", 0.3},
      {"3.", 3},
      {"1.2.3", 1.2},  // one decimal point only
      // Digits as far as single and double precision keep them.
      {"1234567", 1234567},
      {" .3333333", 0.3333333},
      {"1234567890123456", 1234567890123456.0},
      {".1234567890123456", 0.1234567890123456},
      // Blanks: only leading spaces are skipped.
      {"     9", 9},
      {"\t9", 0},
      {"1 2", 1},
      {"- 5", 0},
      // Signs: one, before the digits.
      {"--5", 0},
      {"+-5", 0},
      {"5-", 5},
      // An exponent is a character like any other: reading stops there.
      {"1E3", 1},
      {"2.5E+07", 2.5},
      {"1D3", 1},
      {" 1.234568E+07", 1.234568},
      // Junk after the digits, and no number at all.
      {"12abc", 12},
      {"3,5", 3},
      {"60 minutes", 60},
      {"", 0},
      {"     ", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"Y", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextValue, DigitsBeyondADoubleGiveInfinityOrZero) {
  EXPECT_EQ(TextValue(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextValue("-" + std::string(400, '9')), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextValue("." + std::string(400, '0') + "1"), 0);
}

TEST(NumberText, TextValueReadsBackWhatNumberTextWrote) {
  for (float value : {0.0f, 1.0f, -1.0f, 120.0f, 0.5f, -0.25f, 10.25f, 0.1f, 9999999.0f, -1234567.0f})
    EXPECT_EQ(static_cast<float>(TextValue(NumberText(value))), value) << value;
}

TEST(WholeNumber, RoundsToNearestTiesToEvenAndClamps) {
  struct Case {
    double value;
    int32_t whole;
  } cases[] = {
      {0.4, 0},   {0.5, 0},   {1.5, 2},   {2.5, 2},          {2.6, 3},
      {-0.5, 0},  {-1.5, -2}, {-2.5, -2}, {2400, 2400},      {1e12, std::numeric_limits<int32_t>::max()},
      {-1e12, std::numeric_limits<int32_t>::min()},          {std::nan(""), std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.value), c.whole) << c.value;
}

TEST(IsNumberText, OnlyANumberBetweenBlanks) {
  for (const char* text : {"120", " 120 ", "-5", "+5", "1.5", ".5", "5."}) EXPECT_TRUE(IsNumberText(text)) << text;
  for (const char* text : {"", "   ", "Y", "1,2,3", "1.2.3", "12a", "-", ".", "1 2", "1E3"})
    EXPECT_FALSE(IsNumberText(text)) << text;
}

}  // namespace
}  // namespace door
