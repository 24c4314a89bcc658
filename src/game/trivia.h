#pragma once
// The trivia game: one caller's visit from the title screen to the closing.

#include <string>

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

class Trivia {
 public:
  explicit Trivia(door::Door& door);
  /// Runs the visit; never returns (the door ends the program).
  [[noreturn]] void RunTrivia();

  VisitState& visit() { return visit_; }

 private:
  void StartUp();
  void TitleScreen();
  void FirstQuestion();
  [[noreturn]] void Closing();
  /// CentreNext, then ShowText with no bell and a line end.
  void Centred(std::string text, float colour);

  door::Door& door_;
  VisitState visit_;
};

}  // namespace game
