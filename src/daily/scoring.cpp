/*
 * Scores one answer in whole numbers and puts the same rules into words for the caller. PointsFor
 * lets nothing through for a wrong answer and asks SpeedBonus only when that bonus is on.
 * RulesText reads the same ScoringRules, so the screen names the seconds and the cap that the
 * scoring goes by. Nothing is kept between calls: the streak and the seconds left come from the
 * caller.
 */
#include "daily/scoring.h"

#include <algorithm>

#include "daily/daily_texts.h"

namespace daily {

int SpeedBonus(int seconds_left, int seconds) {
  if (seconds <= 0 || seconds_left <= 0) return 0;
  // More seconds left than allowed count as the full time, which keeps the bonus within
  // kMostSpeedBonus.
  seconds_left = std::min(seconds_left, seconds);
  // Adding seconds - 1 first makes the whole-number division round up: 9 of 20 left gives (90 +
  // 19) / 20 = 5.
  return (kMostSpeedBonus * seconds_left + seconds - 1) / seconds;
}

AnswerPoints PointsFor(bool right, int seconds_left, int streak, const ScoringRules& rules) {
  AnswerPoints points;
  if (!right) return points;
  points.right = kRightPoints;
  if (rules.speed_bonus) points.speed = SpeedBonus(seconds_left, rules.seconds);
  // The streak includes this answer, so the first gives 0; the lower bound keeps a streak of 0
  // from taking a point away.
  if (rules.streak_bonus) points.streak = std::clamp(streak - 1, 0, rules.streak_cap);
  return points;
}

std::vector<std::string> RulesText(const door::CallerTexts& texts, const ScoringRules& rules, int questions) {
  const std::string n = std::to_string(questions), s = std::to_string(rules.seconds);
  std::vector<std::string> lines = {
      texts.Fill(kTextRules1, {{"@QUESTIONS@", n}}),
      std::string(texts.Get(kTextRules2)),
      texts.Fill(kTextRules3, {{"@SECONDS@", s}}),
      std::string(texts.Get(kTextRules4)),
      "",
      std::string(texts.Get(kTextRulesRight)),
  };
  if (rules.speed_bonus) {
    lines.emplace_back(texts.Get(kTextRulesSpeed1));
    lines.push_back(texts.Fill(kTextRulesSpeed2, {{"@SECONDS@", s}}));
  }
  if (rules.streak_bonus) {
    lines.emplace_back(texts.Get(kTextRulesStreak1));
    lines.push_back(texts.Fill(kTextRulesStreak2, {{"@CAP@", std::to_string(rules.streak_cap)}}));
  }
  lines.emplace_back(texts.Get(kTextRulesWrong));
  lines.emplace_back();
  lines.emplace_back(texts.Get(kTextRulesBoards1));
  lines.emplace_back(texts.Get(kTextRulesBoards2));
  return lines;
}

}  // namespace daily
