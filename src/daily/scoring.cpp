#include "daily/scoring.h"

#include <algorithm>

namespace daily {

int SpeedBonus(int seconds_left, int seconds) {
  if (seconds <= 0 || seconds_left <= 0) return 0;
  seconds_left = std::min(seconds_left, seconds);
  return (kMostSpeedBonus * seconds_left + seconds - 1) / seconds;
}

AnswerPoints PointsFor(bool right, int seconds_left, int streak, const ScoringRules& rules) {
  AnswerPoints points;
  if (!right) return points;
  points.right = kRightPoints;
  if (rules.speed_bonus) points.speed = SpeedBonus(seconds_left, rules.seconds);
  if (rules.streak_bonus) points.streak = std::clamp(streak - 1, 0, rules.streak_cap);
  return points;
}

std::vector<std::string> RulesText(const ScoringRules& rules, int questions) {
  const std::string n = std::to_string(questions), s = std::to_string(rules.seconds);
  std::vector<std::string> lines = {
      "Every Caller Gets The Same " + n + " Questions Today, In The Same Order.",
      "You Have One Try A Day: It Counts From The First Question On.",
      "You Have " + s + " Seconds For Each Question; The Count Starts Once",
      "The Whole Question Has Reached You, So A Slow Line Costs Nothing.",
      "",
      "A Right Answer Scores 10 Points.",
  };
  if (rules.speed_bonus) {
    lines.push_back("Speed Bonus: Up To 10 More, The Seconds Left On The Count");
    lines.push_back("Times 10, Divided By " + s + ", Rounded Up.");
  }
  if (rules.streak_bonus) {
    lines.push_back("Streak Bonus: 1 More For Each Right Answer In A Row Before");
    lines.push_back("This One, At Most " + std::to_string(rules.streak_cap) + ".");
  }
  lines.push_back("A Wrong Answer, Or None In Time, Scores 0.");
  lines.push_back("");
  lines.push_back("Today's Board Ranks The Day's Scores; The Month's Board Adds Up");
  lines.push_back("Your Days (Fewer Days Played Ranks First On Equal Points).");
  return lines;
}

}  // namespace daily
