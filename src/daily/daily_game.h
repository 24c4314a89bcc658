#pragma once
// The daily challenge: a second game beside the trivia game, on the same door.
// Every caller gets the same questions today, one attempt a day, each answer
// timed; the day's and the month's boards close the game.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "daily/daily_set.h"
#include "daily/day.h"
#include "daily/month_file.h"
#include "daily/settings.h"
#include "door/door.h"
#include "game/question_file.h"

namespace daily {

/// A score as the game stores it, for a partner.
struct PartnerScore {
  int score = 0;
  int right = 0;    ///< right answers so far
  int seconds = 0;  ///< the seconds the answers took so far
  bool finished = false;
};

/// A board of a partner's, shown at the close.
struct PartnerBoard {
  std::string title;
  std::vector<BoardLine> lines;
  bool month = false;  ///< lines with days played
};

/// A game the day's play also counts for beyond the board, such as a league
/// of boards: it may give the day's set, hears of each score stored, and has
/// boards of its own for the close. The daily challenge never needs one.
class DailyPartner {
 public:
  virtual ~DailyPartner() = default;
  /// The day's set, with its rules when it carries them; no questions when
  /// it has none for the day: the board's own set is played then, and the
  /// game does not count for the partner.
  virtual DailyQuestions SetFor(const Day& day) = 0;
  /// What the caller is told when the board's own set stands in.
  virtual std::vector<std::string> StandInNotice() = 0;
  /// The score as stored: at the start, after each answer, at the end.
  virtual void Scored(const std::string& caller, const Day& day, const PartnerScore& score) = 0;
  /// Its boards for the close, before the board's own.
  virtual std::vector<PartnerBoard> Boards(const Day& day) = 0;
};

class DailyGame {
 public:
  DailyGame(door::Door& door, DailySettings settings);
  /// The source of the day's set instead of the board's own (a league's set
  /// that came by mail); it must outlive the game.
  void UseSet(DailySet& set) { set_ = &set; }
  /// A partner the game is played for too (a league); it must outlive the game.
  void PlayFor(DailyPartner& partner) { partner_ = &partner; }
  /// Runs the visit; never returns (the door ends the program).
  [[noreturn]] void Run();

 private:
  void StartUp();
  void TitleScreen();
  /// Ends the visit with a message when there is nothing to play.
  [[noreturn]] void CannotPlay(const door::TextRow& why);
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
  /// A board's heading: its title's row, the BBS name and the day or month in it.
  void ShowBoardHeading(const door::TextRow& title, std::string_view marker, std::string_view value);
  /// The partner's boards, a screen each.
  void PartnerBoards();
  /// The partner hears of the score, when the day's set is its.
  void TellPartner(bool finished);
  void ShowBoardLines(const std::vector<BoardLine>& lines, bool month);
  /// A board's line: the name, the score, on the month's the days played.
  std::string BoardLineText(const BoardLine& line, bool month) const;
  /// The results file of a month.
  MonthFile Results(const Month& month) const;
  void ReportFault(const std::string& file_name, int dos_error);
  void Centred(std::string text, float colour);
  /// A "Press Enter" prompt's text.
  std::string Prompt(const door::TextRow& row) const;

  door::Door& door_;
  DailySettings settings_;
  game::QuestionFile questions_;
  std::unique_ptr<BoardDailySet> board_set_;
  DailySet* set_ = nullptr;
  DailyPartner* partner_ = nullptr;
  bool for_partner_ = false;  ///< the day's set is the partner's, and the game counts for it
  Day day_;
  DailyQuestions today_;
  int score_ = 0;
  int streak_ = 0;
  int right_ = 0;
  int seconds_ = 0;
};

}  // namespace daily
