/*
 * Tests that merging gives one table whatever the order or repetition of the mail, and that
 * standings add up, rank and filter as they should. R builds the results for both tests, around
 * one fixed day in the middle of a month so that earlier days can fall on either side of the
 * month's start.
 */
#include "league/results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace league {
namespace {

const DayNumber kDay = *ParseDay("2027-01-14");

// Right answers are a tenth of the score, so equal scores also tie on right answers, and the time
// made grows with the revision.
Result R(const char* board, const char* player, DayNumber day, uint32_t score, uint64_t rev, bool finished = true) {
  return {day, board, player, score, score / 10, 30, finished, rev, 1800000000 + static_cast<int64_t>(rev)};
}

TEST(ResultTable, MergingInAnyOrderAndAnyNumberOfTimesGivesTheSameTable) {
  // A player's game as its board sent it (started at 0, then finished at 90),
  // another board's, and a record received twice.
  std::vector<Result> mail = {R("AAA", "JOHN", kDay, 0, 3, false), R("AAA", "JOHN", kDay, 90, 7),
                              R("BBB", "JOHN", kDay, 40, 2), R("AAA", "ANNE", kDay - 1, 70, 1),
                              R("AAA", "JOHN", kDay, 90, 7)};
  ResultTable first;
  for (const Result& r : mail) first.Merge(r);
  // The fixed seed makes a failing order come up again on the next run.
  std::mt19937 shuffle(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(mail.begin(), mail.end(), shuffle);
    ResultTable table;
    for (const Result& r : mail) table.Merge(r);
    EXPECT_EQ(table.All(), first.All());
  }
  // Five records leave three: JOHN of AAA, JOHN of BBB, and ANNE the day before.
  ASSERT_EQ(first.size(), 3u);
  for (const Result& r : mail) EXPECT_FALSE(first.Merge(r)) << "a record received again changes nothing";
  EXPECT_FALSE(first.Merge(R("AAA", "JOHN", kDay, 0, 3, false))) << "the older record does not come back";
  EXPECT_TRUE(first.Merge(R("AAA", "JOHN", kDay, 100, 8)));
}

TEST(Standings, TodayTheMonthAndTheSeasonWithSharedPlacesAndRemovedBoardsLeftOut) {
  std::vector<Result> all = {R("AAA", "JOHN", kDay, 90, 1),      R("HUB", "ANNE", kDay, 90, 2),
                             R("BBB", "ZED", kDay, 40, 3),       R("AAA", "JOHN", kDay - 1, 10, 4),
                             R("BBB", "ZED", kDay - 20, 500, 5), R("CCC", "GONE", kDay, 200, 6)};
  // 20 days back is 2026-12-25: outside the month but inside a season that began 30 days back.
  Season season{"1", kDay - 30, std::nullopt};
  Standings s = MakeStandings(all, kDay, season, {"CCC"});
  ASSERT_EQ(s.today.size(), 3u);
  EXPECT_EQ(s.today[0].board, "AAA");  // equal scores: more right answers, then the board's tag
  EXPECT_EQ(s.today[0].place, 1u);
  EXPECT_EQ(s.today[1].place, 1u);
  EXPECT_EQ(s.today[2].place, 3u);
  ASSERT_EQ(s.month.size(), 3u);
  EXPECT_EQ(s.month[0].player, "JOHN");  // 100 over two days; ZED's 500 was last month
  EXPECT_EQ(s.month[0].score, 100u);
  EXPECT_EQ(s.month[0].days, 2u);
  EXPECT_EQ(s.season_lines[0].player, "ZED");
  // 500 in December and 40 today.
  EXPECT_EQ(s.season_lines[0].score, 540u);
  // With the season starting today and nobody left out, GONE's 200 leads.
  season.first = kDay;
  EXPECT_EQ(MakeStandings(all, kDay, season, {}).season_lines[0].player, "GONE");
}

}  // namespace
}  // namespace league
