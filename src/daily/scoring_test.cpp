/*
 * Checks the points of single answers against a table of worked cases, then checks that the rules
 * screen agrees with the settings it is given. The table goes through PointsFor alone, which
 * reaches SpeedBonus when a case's rules turn it on. The second test searches the lines of
 * RulesText for the numbers and bonus names, using a CallerTexts made with its defaults.
 */
#include "daily/scoring.h"

#include <gtest/gtest.h>

namespace {

TEST(DailyScoring, TheBonusArithmetic) {
  struct Case {
    const char* name;
    bool right;
    int seconds_left, streak;
    daily::ScoringRules rules;
    int right_points, speed, streak_bonus;
  };
  // The values go by position: seconds, speed bonus, streak bonus, streak cap. The streaks rules
  // cap at 3 so that a fourth answer in a row just reaches the cap and a ninth would pass it.
  const daily::ScoringRules plain{20, false, false, 5};
  const daily::ScoringRules speed{20, true, false, 5};
  const daily::ScoringRules streaks{20, false, true, 3};
  // With 15 seconds the division seldom comes out even: 8 left gives (80 + 14) / 15 = 6, and a
  // streak of 3 adds 2, for 18 points in all.
  const daily::ScoringRules both{15, true, true, 5};
  const Case cases[] = {
      {"wrong scores nothing, bonuses or not", false, 20, 4, both, 0, 0, 0},
      {"late scores nothing", false, 0, 0, speed, 0, 0, 0},
      {"right without bonuses", true, 20, 1, plain, 10, 0, 0},
      {"at once: the whole speed bonus", true, 20, 1, speed, 10, 10, 0},
      {"19 of 20 left rounds up to 10", true, 19, 1, speed, 10, 10, 0},
      {"half the time left: 5", true, 10, 1, speed, 10, 5, 0},
      {"9 of 20 left: 4.5 rounds up", true, 9, 1, speed, 10, 5, 0},
      {"the last second still gives 1", true, 1, 1, speed, 10, 1, 0},
      {"no second left gives none", true, 0, 1, speed, 10, 0, 0},
      {"1 of 15 left: 0.67 rounds up", true, 1, 1, both, 10, 1, 0},
      {"the first right answer has no streak bonus", true, 20, 1, streaks, 10, 0, 0},
      {"the second in a row: 1", true, 20, 2, streaks, 10, 0, 1},
      {"the fourth in a row: 3, the cap", true, 20, 4, streaks, 10, 0, 3},
      {"the ninth in a row stays at the cap", true, 20, 9, streaks, 10, 0, 3},
      {"speed and streak add up", true, 8, 3, both, 10, 6, 2},
  };
  for (const Case& c : cases) {
    daily::AnswerPoints p = daily::PointsFor(c.right, c.seconds_left, c.streak, c.rules);
    EXPECT_EQ(p.right, c.right_points) << c.name;
    EXPECT_EQ(p.speed, c.speed) << c.name;
    EXPECT_EQ(p.streak, c.streak_bonus) << c.name;
    EXPECT_EQ(p.total(), c.right_points + c.speed + c.streak_bonus) << c.name;
  }
}

TEST(DailyScoring, TheRulesSayExactlyWhatEachBonusGives) {
  auto text = [](const daily::ScoringRules& rules) {
    std::string all;
    for (const std::string& line : daily::RulesText(door::CallerTexts{}, rules, 12)) all += line + "\n";
    return all;
  };
  std::string plain = text({30, false, false, 5});
  EXPECT_NE(plain.find("Same 12 Questions"), std::string::npos);
  EXPECT_NE(plain.find("30 Seconds"), std::string::npos);
  // A bonus that is off must not be mentioned at all, or callers would expect points they can't
  // get.
  EXPECT_EQ(plain.find("Speed Bonus"), std::string::npos);
  EXPECT_EQ(plain.find("Streak Bonus"), std::string::npos);
  std::string both = text({20, true, true, 4});
  EXPECT_NE(both.find("Times 10, Divided By 20, Rounded Up."), std::string::npos);
  EXPECT_NE(both.find("At Most 4."), std::string::npos);
  // Two digits are the widest that the settings' ranges allow for seconds, cap and questions, so
  // these values give the longest lines the numbers can make.
  for (const std::string& line : daily::RulesText(door::CallerTexts{}, {99, true, true, 10}, 20))
    EXPECT_LE(line.size(), 70u) << line;
}

}  // namespace
