#include "tools/pick.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>

namespace tools {
namespace {

TEST(BalancedShares, SharesAsEvenlyAsTheGroupsAllow) {
  struct Case {
    size_t count;
    std::vector<uint64_t> available;
    std::vector<size_t> shares;
  };
  const std::vector<Case> cases = {
      {10, {5, 5}, {5, 5}},
      {10, {2, 20}, {2, 8}},
      {9, {3, 3, 3}, {3, 3, 3}},
      {12, {1, 100, 2, 100}, {1, 5, 2, 4}},  // 4 and 5 between the two large ones: see below
      {50, {3, 4}, {3, 4}},                  // fewer than asked: all there is
      {0, {3, 4}, {0, 0}},
      {5, {}, {}},
  };
  for (const Case& c : cases) {
    std::mt19937_64 random(1);
    std::vector<size_t> shares = BalancedShares(c.count, c.available, random);
    ASSERT_EQ(shares.size(), c.shares.size());
    const size_t total = std::accumulate(shares.begin(), shares.end(), size_t{0});
    const uint64_t there = std::accumulate(c.available.begin(), c.available.end(), uint64_t{0});
    EXPECT_EQ(total, std::min<uint64_t>(c.count, there));
    for (size_t g = 0; g < shares.size(); ++g) {
      EXPECT_LE(shares[g], c.available[g]);
      // A share may differ from the one expected by the one left over, given at random.
      EXPECT_LE(shares[g] > c.shares[g] ? shares[g] - c.shares[g] : c.shares[g] - shares[g], 1u) << g;
    }
  }
}

/// A pool of `per` questions in each of the categories, numbered in pool order.
std::vector<SourceQuestion> Pool(const std::vector<std::string>& categories, size_t per) {
  std::vector<SourceQuestion> pool;
  for (size_t k = 0; k < per; ++k)
    for (const std::string& c : categories) {
      SourceQuestion q;
      q.question = c + " " + std::to_string(k);
      q.category = c;
      q.line = pool.size() + 1;
      q.hash = std::hash<std::string>()(q.question);
      pool.push_back(q);
    }
  return pool;
}

/// One night's pick from the pool with the history; the history goes on.
std::vector<PickedQuestion> Night(const std::vector<SourceQuestion>& pool, size_t count, PickHistory& history,
                                  std::mt19937_64& random, bool& cycle_ended) {
  PickHistory none;
  PickPlanner planner(count, history, none, random);
  for (const SourceQuestion& q : pool) planner.Offer(q, 0);
  std::vector<PickedQuestion> picked = planner.Choose(cycle_ended);
  if (cycle_ended) history.Clear();
  for (const PickedQuestion& p : picked) history.Add(p.hash);
  return picked;
}

TEST(PickPlanner, NoQuestionComesBackUntilEveryOneHasBeenPicked) {
  const std::vector<SourceQuestion> pool = Pool({"A", "B", "C"}, 20);  // 60 questions, 7 nights of 9
  PickHistory history;
  std::mt19937_64 random(5);
  std::set<uint64_t> cycle;
  int cycles_ended = 0;
  for (int night = 0; night < 40; ++night) {
    bool ended = false;
    std::vector<PickedQuestion> picked = Night(pool, 9, history, random, ended);
    ASSERT_EQ(picked.size(), 9u);
    std::map<size_t, int> per_category;
    for (const PickedQuestion& p : picked) ++per_category[p.category];
    if (!ended) {
      for (const PickedQuestion& p : picked) EXPECT_TRUE(cycle.insert(p.hash).second) << "night " << night;
      // Balanced: three of each.
      for (const auto& [c, n] : per_category) EXPECT_EQ(n, 3) << "night " << night;
      continue;
    }
    // The night a cycle ends takes the last fresh ones; none was picked in the cycle.
    size_t fresh = 0;
    for (const PickedQuestion& p : picked) fresh += cycle.insert(p.hash).second;
    EXPECT_EQ(cycle.size(), pool.size()) << "night " << night;
    EXPECT_EQ(fresh, 6u) << "night " << night;  // 60 less six nights of 9 (after the first, 51 less five)
    ++cycles_ended;
    cycle.clear();
    for (const PickedQuestion& p : picked) cycle.insert(p.hash);
  }
  EXPECT_GE(cycles_ended, 5);
}

TEST(PickPlanner, DealsTheCategoriesOutInTurnEachInPoolOrder) {
  const std::vector<SourceQuestion> pool = Pool({"A", "B"}, 10);
  PickHistory history, none;
  std::mt19937_64 random(3);
  PickPlanner planner(6, history, none, random);
  for (const SourceQuestion& q : pool) planner.Offer(q, 0);
  bool ended = false;
  std::vector<PickedQuestion> picked = planner.Choose(ended);
  ASSERT_EQ(picked.size(), 6u);
  for (size_t i = 0; i < picked.size(); ++i) {
    EXPECT_EQ(picked[i].category, i % 2) << i;
    if (i >= 2) {
      EXPECT_LT(picked[i - 2].ordinal, picked[i].ordinal) << i;
    }
  }
  EXPECT_FALSE(ended);
  // A pool no larger than the set: all of it.
  PickPlanner all(30, history, none, random);
  for (const SourceQuestion& q : pool) all.Offer(q, 0);
  EXPECT_EQ(all.Choose(ended).size(), pool.size());
  EXPECT_TRUE(ended);
}

TEST(PickPlanner, TheSetPlayedNowComesBackLast) {
  const std::vector<SourceQuestion> pool = Pool({"A"}, 10);
  PickHistory history, last;
  for (size_t i = 0; i < 6; ++i) history.Add(pool[i].hash);  // picked this cycle
  for (size_t i = 6; i < 8; ++i) last.Add(pool[i].hash);     // played now
  std::mt19937_64 random(9);
  PickPlanner planner(5, history, last, random);
  for (const SourceQuestion& q : pool) planner.Offer(q, 0);
  bool ended = false;
  std::set<uint64_t> picked;
  for (const PickedQuestion& p : planner.Choose(ended)) picked.insert(p.ordinal);
  EXPECT_TRUE(ended);
  // The two fresh ones (8 and 9), three picked before, none of the two played now.
  EXPECT_EQ(picked.count(8), 1u);
  EXPECT_EQ(picked.count(9), 1u);
  EXPECT_EQ(picked.count(6) + picked.count(7), 0u);
}

TEST(PickHistory, ReadsWhatItWritesAndRefusesOtherFiles) {
  PickHistory history;
  for (uint64_t h : {3ull, 0xFFFFFFFFFFFFFFFFull, 3ull, 12345678901234ull}) history.Add(h);
  EXPECT_EQ(history.size(), 3u);
  PickHistory read;
  ASSERT_TRUE(read.Read(history.Bytes()));
  EXPECT_EQ(read.Bytes(), history.Bytes());
  EXPECT_TRUE(read.Holds(3));
  EXPECT_FALSE(read.Holds(4));
  for (const char* other : {"1\r\nQuestion?\r\n", "lorvo-sysop pick history 1\nnot a hash\n", "\n"})
    EXPECT_FALSE(read.Read(other)) << other;
}

// The file is written in order, whatever order a history was read in and
// its hashes added, each once.
TEST(PickHistory, WritesItsHashesInOrderEachOnce) {
  PickHistory read;
  ASSERT_TRUE(read.Read("lorvo-sysop pick history 1\n00000000000000ff\n0000000000000002\n00000000000000ff\n"
                        "0000000000000000\n"));
  EXPECT_EQ(read.size(), 3u);
  PickHistory played;
  for (uint64_t h : {0x10ull, 0x2ull, 0x1ull, 0xfffull}) played.Add(h);  // 1 is there already: 0 is kept as 1
  read.Merge(played);
  read.Add(0x3);
  EXPECT_EQ(read.Bytes(), "lorvo-sysop pick history 1\n0000000000000001\n0000000000000002\n0000000000000003\n"
                          "0000000000000010\n00000000000000ff\n0000000000000fff\n");
  EXPECT_TRUE(read.Holds(0xfff));
  read.Clear();
  EXPECT_EQ(read.Bytes(), "lorvo-sysop pick history 1\n");
}

TEST(PickFilter, AllowsTheCategoriesAndDifficultiesNamed) {
  SourceQuestion q;
  q.category = "Film and TV";
  q.difficulty = Difficulty::kHard;
  EXPECT_TRUE(PickFilter{}.Allows(q));
  EXPECT_TRUE((PickFilter{{"science", "film and tv"}, {}}).Allows(q));
  EXPECT_FALSE((PickFilter{{"Science"}, {}}).Allows(q));
  EXPECT_TRUE((PickFilter{{}, {Difficulty::kEasy, Difficulty::kHard}}).Allows(q));
  EXPECT_FALSE((PickFilter{{"Film and TV"}, {Difficulty::kEasy}}).Allows(q));
}

}  // namespace
}  // namespace tools
