#pragma once
// The trivia game: one caller's visit from the title screen to the closing.

#include <cstddef>
#include <string>
#include <vector>

#include "game/bulletin.h"
#include "game/player_file.h"
#include "game/question_file.h"

namespace door {
class Door;
struct TextRow;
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
/// The title logo, twelve lines in colour 12; nothing for a screen reader.
void ShowTitleLogo(door::Door& door);
/// The columns inside a box of ShowBox.
inline constexpr size_t kBoxInside = 72;
/// The lines centred inside a double-line box, each cut or filled to
/// kBoxInside columns, in a colour; a screen reader gets the lines alone.
void ShowBox(door::Door& door, const std::vector<std::string>& lines, float colour);
/// A board's heading: its title centred in white over a rule of 54 stars in
/// light red (no rule for a screen reader).
void ShowHeading(door::Door& door, const std::string& title);
/// A caller's own line below a board's highest ones: his place before it, so
/// that the line keeps the board's columns.
void ShowPlacedLine(door::Door& door, size_t place, const std::string& line);
/// A "Press Enter" prompt's text, standing in from the left as every one does.
std::string PromptText(const door::Door& door, const door::TextRow& row);

/// Starts the door and gives it the game's title, version and closing lines.
void StartGameDoor(door::Door& door);
/// The five centred lines of the WIN! banner in their colours.
void ShowWinBanner(door::Door& door);

/// Reads the question file into `questions`; when it cannot be read, tells
/// both ends why and hands the caller back to the BBS (never returns then).
void OpenQuestionsOrEnd(door::Door& door, QuestionFile& questions);
/// A question's text and its two lines of choices, centred in their colours
/// (for a screen reader each choice a line of its own).
void ShowQuestionAndChoices(door::Door& door, const QuestionRecord& record);
/// Tells the sysop a file could not be written: "Could not write ( NAME ): why!".
void ReportWriteFault(door::Door& door, const std::string& file_name, int dos_error);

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
  /// The title screen: the sysop's own, or the built-in one; then the pause.
  void TitleScreen();
  void BuiltInTitle();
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
