/*
 * Checks that number text starts with a blank for 120 and a minus for -1.
 */
#include <gtest/gtest.h>

#include "door/number_text.h"

TEST(NumberText, WholeNumbersHaveALeadingBlank) {
  EXPECT_EQ(door::NumberText(120.0f), " 120");
  EXPECT_EQ(door::NumberText(-1.0f), "-1");
}
