#pragma once
// How the daily challenge scores an answer, and the rules screen's words for it.

#include <string>
#include <vector>

#include "door/texts.h"

namespace daily {

/// Points for a right answer before any bonus.
inline constexpr int kRightPoints = 10;
/// The most a speed bonus gives.
inline constexpr int kMostSpeedBonus = 10;
/// The largest streak cap a sysop may set.
inline constexpr int kMostStreakCap = 10;
/// The most questions a day's set holds, and the fewest.
inline constexpr int kMostQuestions = 20;
inline constexpr int kFewestQuestions = 5;
/// The most one day's game can score: every answer right, fast and in a capped streak.
inline constexpr int kMostDayScore = kMostQuestions * (kRightPoints + kMostSpeedBonus + kMostStreakCap);

/// The sysop's scoring settings.
struct ScoringRules {
  int seconds = 20;           ///< time to answer each question
  bool speed_bonus = true;    ///< a bonus for the seconds left
  bool streak_bonus = false;  ///< a bonus for right answers in a row
  int streak_cap = 5;         ///< the most the streak bonus gives
};

/// What one answer earns.
struct AnswerPoints {
  int right = 0;   ///< kRightPoints for a right answer
  int speed = 0;   ///< the speed bonus
  int streak = 0;  ///< the streak bonus
  int total() const { return right + speed + streak; }
};

/// The speed bonus for an answer given with `seconds_left` on the count:
/// kMostSpeedBonus times the seconds left over the seconds allowed, rounded up.
int SpeedBonus(int seconds_left, int seconds);
/// The points of an answer: nothing for a wrong or late one; for a right one
/// kRightPoints, the speed bonus when on, and when on the streak bonus: one
/// point for each right answer in a row before this one (`streak` counts this
/// one), at most the cap.
AnswerPoints PointsFor(bool right, int seconds_left, int streak, const ScoringRules& rules);

/// The rules screen's lines: how the game goes and exactly how points are
/// earned, in the caller's texts.
std::vector<std::string> RulesText(const door::CallerTexts& texts, const ScoringRules& rules, int questions);

}  // namespace daily
