/*
 * Checks how a day's questions are chosen and how a day is told. The choice is held first to fixed
 * figures, then to its general properties, and is then followed from a question file's text
 * through PoolOf and BoardDailySet. The last test covers the functions of daily/day.h, with a
 * clock set by hand so that midnight can be crossed at will.
 */
#include "daily/daily_set.h"

#include <gtest/gtest.h>

#include <set>

#include "pc/clock.h"

#include "game_support.h"

namespace {

using daily::ChoosePlaces;
using daily::Day;

TEST(DailySet, TheSameDayKeyAndPoolGiveTheSameSetEverywhere) {
  // Fixed figures: the choice is a keyed BLAKE2b stream read as
  // little-endian words, the same on every machine and standard library.
  const std::vector<size_t> expected = {76, 40, 13, 104, 113, 16, 46, 196, 57, 109};
  EXPECT_EQ(ChoosePlaces({2026, 11, 30}, "board key", 199, 10), expected);
  // Asked twice: no state may pass from one call to the next.
  EXPECT_EQ(ChoosePlaces({2026, 11, 30}, "board key", 199, 10), expected);
  EXPECT_EQ(ChoosePlaces({2026, 11, 30}, "", 199, 5), (std::vector<size_t>{26, 83, 169, 59, 173}));
}

TEST(DailySet, AnotherDayOrKeyGivesAnotherSet) {
  const std::vector<size_t> today = ChoosePlaces({2026, 11, 30}, "k", 199, 10);
  EXPECT_NE(ChoosePlaces({2026, 12, 1}, "k", 199, 10), today);
  EXPECT_NE(ChoosePlaces({2026, 11, 30}, "K", 199, 10), today);
  // Thirty days in a row give thirty different sets.
  std::set<std::vector<size_t>> sets;
  Day day{2026, 11, 1};
  // November's days, 1 to 30. The vectors are compared in order, so the same places in another
  // order would count as a different set.
  for (int i = 0; i < 30; ++i, day = daily::DayAfter(day)) sets.insert(ChoosePlaces(day, "k", 199, 10));
  EXPECT_EQ(sets.size(), 30u);
}

TEST(DailySet, PlacesAreDistinctAndWithinThePool) {
  struct Case {
    size_t pool, count, expected;
  };
  // A pool smaller than the count is given whole (7 when 10 are asked for); an empty one gives
  // nothing, and must do so before any modulo by its size.
  for (const Case c : {Case{199, 20, 20}, Case{20, 20, 20}, Case{7, 10, 7}, Case{1, 5, 1}, Case{0, 5, 0}}) {
    std::vector<size_t> places = ChoosePlaces({2026, 11, 30}, "k", c.pool, c.count);
    ASSERT_EQ(places.size(), c.expected) << c.pool;
    std::set<size_t> distinct(places.begin(), places.end());
    EXPECT_EQ(distinct.size(), places.size()) << c.pool;
    for (size_t p : places) EXPECT_LT(p, c.pool);
  }
}

TEST(DailySet, TheBoardsSetComesFromItsAnswerableQuestions) {
  // Questions 1 to 8, question 3 with a key no reply can give, and the cycle's end.
  std::string text;
  for (int n = 1; n <= 8; ++n) text += game_test::QuestionRecordText(n, n == 3 ? "7" : "2");
  // Its key is a good one, so it is as the cycle's end that index 8 is missing from the pool
  // below.
  text += game_test::QuestionRecordText(200, "1");
  game::QuestionFile file;
  file.Load(text);
  EXPECT_EQ(daily::PoolOf(file), (std::vector<size_t>{0, 1, 3, 4, 5, 6, 7}));
  daily::BoardDailySet set(file, "LORVO.DAT", "k", 10);
  daily::DailyQuestions today = set.For({2026, 11, 30});
  EXPECT_EQ(today.source, "LORVO.DAT");
  // Ten are asked for and seven can be had. ASSERT, because questions[0] is read further down.
  ASSERT_EQ(today.questions.size(), 7u);
  // Compared as a set, since the draw shuffles the order.
  std::set<std::string> numbers;
  for (const game::QuestionRecord& q : today.questions) numbers.insert(q.numberLine);
  EXPECT_EQ(numbers, (std::set<std::string>{"1", "2", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(set.For({2026, 11, 30}).questions[0].numberLine, today.questions[0].numberLine);
}

TEST(DailyDay, TheDayInAZoneAndOnTheBoardsOwnClock) {
  // 2026-11-30 23:30 UTC is already the next day in Berlin, still the day in New York.
  const int64_t at = (pc::DaysFromCivil(2026, 11, 30) * 86400) + 23 * 3600 + 30 * 60;
  EXPECT_EQ(daily::DayInZone(at, "UTC"), (Day{2026, 11, 30}));
  // 00:30 there, an hour ahead of UTC; New York, five hours behind, has 18:30.
  EXPECT_EQ(daily::DayInZone(at, "Europe/Berlin"), (Day{2026, 12, 1}));
  EXPECT_EQ(daily::DayInZone(at, "America/New_York"), (Day{2026, 11, 30}));
  EXPECT_TRUE(daily::ZoneKnown("Europe/Berlin"));
  EXPECT_FALSE(daily::ZoneKnown("Nowhere/At_All"));
  pc::ManualClock clock(23 * 3600.0 + 59 * 60 + 59, "12-31-2026");
  EXPECT_EQ(daily::Today(clock, ""), (Day{2026, 12, 31}));
  EXPECT_EQ(daily::Today(clock, "UTC"), (Day{2026, 12, 31}));
  clock.Advance(19);  // past midnight
  EXPECT_EQ(daily::Today(clock, "UTC"), (Day{2027, 1, 1}));
  // 2026 is no leap year, 2028 is.
  EXPECT_EQ(daily::ParseDay("2026-02-29"), std::nullopt);
  EXPECT_EQ(daily::ParseDay("2028-02-29"), (Day{2028, 2, 29}));
  EXPECT_EQ(daily::MonthBefore({2027, 1}), (daily::Month{2026, 12}));
}

}  // namespace
