#include "tools/key_index.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

// Hashes that share their low bits fill neighbouring slots and must be told
// apart all the same, through every growth of the table.
TEST(KeyIndex, KeepsTheFirstLineOfEveryHashThroughItsGrowth) {
  KeyIndex index;
  const size_t count = 5000;
  auto hash = [](size_t n) { return static_cast<uint64_t>(n) << 40 | 7; };  // the same low bits for all
  for (size_t n = 0; n < count; ++n) ASSERT_EQ(index.Note(hash(n), n + 10), 0u) << n;
  EXPECT_EQ(index.size(), count);
  for (size_t n = 0; n < count; ++n) {
    ASSERT_TRUE(index.Holds(hash(n)));
    ASSERT_EQ(index.Note(hash(n), 1), n + 10) << n;  // noted before: its first line, and nothing changes
  }
  EXPECT_EQ(index.size(), count);
  EXPECT_FALSE(index.Holds(hash(count)));
}

TEST(KeyIndex, WithoutLinesAndForHashZero) {
  KeyIndex empty(false);
  EXPECT_FALSE(empty.Holds(5));
  empty.Prefetch(5);  // nothing to fetch yet

  KeyIndex index(false);
  index.Reserve(3000);
  EXPECT_EQ(index.Note(0), 0u);
  EXPECT_EQ(index.Note(1), 1u);  // a hash of 0 is kept as 1
  EXPECT_TRUE(index.Holds(0));
  EXPECT_EQ(index.Note(42, 9), 0u);
  EXPECT_EQ(index.Note(42, 9), 1u);  // noted before; no line is kept
  EXPECT_EQ(index.size(), 2u);

  KeyIndex moved = std::move(index);
  EXPECT_TRUE(moved.Holds(42));
}

}  // namespace
}  // namespace tools
