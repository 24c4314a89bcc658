#pragma once
// The trivia game: one caller's visit from the title screen to the closing.

#include <string>

#include "game/bulletin.h"
#include "game/player_file.h"
#include "game/question_file.h"

namespace door {
class Door;
}

namespace game {

/// The visit's own record, alive from start-up to the end of the program.
struct VisitState {
  std::string today;       ///< MM-DD-YYYY, taken once at start-up
  std::string playedText;  ///< questions answered this visit, as shown
  float visitScore = 0;    ///< points won in this visit
  float wantedNumber = 0;  ///< number of the question to show next
  std::string playerFile;  ///< the player file's name
  float previousTotal = 0; ///< total stored in the player file before this visit
};

/// How the question loop came back.
enum class PlayOutcome {
  QuitChosen,  ///< the caller replied "5"
  TimeSpent,   ///< the time bank came down to the game's reserve
};

/// Minutes of the caller's time the game keeps back: play ends at this many.
inline constexpr float GameTimeReserve = 6;
/// The question file's name in the current directory.
inline constexpr const char* kQuestionFileName = "LORVO.DAT";

/// CentreNext, then ShowText with no bell and a line end: a text said to be centred.
void ShowCentred(door::Door& door, std::string text, float colour);

/// Starts the door and gives it the game's title, version and closing lines.
void StartGameDoor(door::Door& door);
/// The five centred lines of the WIN! banner in their colours.
void ShowWinBanner(door::Door& door);

/// Reads the question file into `questions`; when it cannot be read, tells
/// both ends why and hands the caller back to the BBS (never returns then).
void OpenQuestionsOrEnd(door::Door& door, QuestionFile& questions);
/// A question's text and its two lines of choices, centred in their colours.
void ShowQuestionAndChoices(door::Door& door, const QuestionRecord& record);
/// Tells the sysop a file could not be written: "Could not write ( NAME ): why!".
void ReportWriteFault(door::Door& door, const std::string& file_name, int dos_error);
/// The visit's last prompt, then the caller goes back to the BBS.
[[noreturn]] void LeaveToTheBbs(door::Door& door, QuestionFile& questions);

class Trivia {
 public:
  explicit Trivia(door::Door& door);
  /// Runs the visit; never returns (the door ends the program).
  [[noreturn]] void RunTrivia();

  /// The question loop (question_loop.cpp): from the wanted question on until
  /// the caller quits or the game time is spent. Opens the question file when
  /// it is not open yet; ends the door when the file cannot be read.
  PlayOutcome PlayQuestions();

  /// The winners bulletin (bulletin.cpp): the two heading lines, and the
  /// caller's total stored and every player's listed highest first.
  void ShowBulletinHeading();
  void PostScore(double total, const std::string& file_name);
  /// Stores the caller's total and returns the bulletin's records; shows
  /// nothing on the caller's line (a failed write is told on the local
  /// screen), so it may run while a file is locked.
  BulletinListing StoreTotal(double total, const std::string& file_name);
  /// Lists the highest totals, each line from column 15, and the caller's own
  /// line with his place when he stands below them.
  void ListBulletin(const BulletinListing& listing);

  VisitState& visit() { return visit_; }

 private:
  void StartUp();
  void TitleScreen();
  /// The caller's player file: his usual one, or one beside it when that is
  /// the question file or a file that is not a player file.
  void PickPlayerFile();
  void NewPlayer();
  void ReturningPlayer();
  void InstructionScreen();
  void FirstQuestion();
  void OutOfTime();
  [[noreturn]] void Closing();

  // The question loop's steps.
  void OpenQuestions();
  /// Shows the current question; false when the game time is spent.
  bool ShowQuestion(const QuestionRecord& record);
  void Right();
  void Wrong(const QuestionRecord& record);
  /// One more question answered.
  void CountPlayed();

  /// Tells the sysop that a game file could not be written, and why.
  void ReportWriteFault(const std::string& file_name, int dos_error);

  /// CentreNext, then ShowText with no bell and a line end.
  void Centred(std::string text, float colour);

  door::Door& door_;
  VisitState visit_;
  QuestionFile questions_;
  PlayerFile player_;
  /// For the sysop, when the caller's usual file was found not to be a player file.
  std::string refused_player_file_;
};

}  // namespace game
