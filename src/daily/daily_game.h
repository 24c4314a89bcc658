#pragma once
// The daily challenge: a second game beside the trivia game, on the same door.
// Every caller gets the same questions today, one attempt a day, each answer
// timed; the day's and the month's boards close the game.

#include <memory>
#include <string>

#include "daily/daily_set.h"
#include "daily/day.h"
#include "daily/month_file.h"
#include "daily/settings.h"
#include "door/door.h"
#include "game/question_file.h"

namespace daily {

class DailyGame {
 public:
  DailyGame(door::Door& door, DailySettings settings);
  /// The source of the day's set instead of the board's own (a league's set
  /// that came by mail); it must outlive the game.
  void UseSet(DailySet& set) { set_ = &set; }
  /// Runs the visit; never returns (the door ends the program).
  [[noreturn]] void Run();

 private:
  void StartUp();
  void TitleScreen();
  /// Ends the visit with a message when there is nothing to play.
  [[noreturn]] void CannotPlay(const std::string& why);
  /// Whether he has seen the rules: this month's record, else last month's.
  bool RulesSeenBefore(const std::optional<PlayerMonth>& month);
  void RulesScreen();
  /// Records the attempt's start; true when the game may begin.
  bool StartAttempt(std::optional<PlayerMonth>& found);
  void PlayQuestion(size_t index);
  /// The caller's answer to the question on screen, in time or not.
  door::Door::TimedAnswer AskAnswer();
  void ShowRight(const AnswerPoints& points);
  void ShowMissed(const game::QuestionRecord& record, bool in_time);
  void Store(bool finished);
  /// A second entry of the day: his result so far and the boards.
  [[noreturn]] void PlayedAlready(const PlayerMonth& month);
  /// The three boards, a screen each, then back to the BBS.
  [[noreturn]] void BoardsAndExit();
  void ShowBoardHeading(const std::string& title);
  void ShowBoardLines(const std::vector<BoardLine>& lines, bool month);
  /// A board's line: the name, the score, on the month's the days played.
  static std::string BoardLineText(const BoardLine& line, bool month);
  /// The results file of a month.
  MonthFile Results(const Month& month) const;
  void ReportFault(const std::string& file_name, int dos_error);
  void Centred(std::string text, float colour);

  door::Door& door_;
  DailySettings settings_;
  game::QuestionFile questions_;
  std::unique_ptr<BoardDailySet> board_set_;
  DailySet* set_ = nullptr;
  Day day_;
  DailyQuestions today_;
  int score_ = 0;
  int streak_ = 0;
};

}  // namespace daily
