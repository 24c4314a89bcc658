// The question loop: find the wanted question, show it with the caller's
// standing and game time, score the reply, and go on to the next question.

#include <cmath>

#include "door/door.h"
#include "game/art.h"
#include "game/game_texts.h"
#include "game/trivia.h"
#include "pc/machine.h"

namespace game {

namespace {
constexpr float kRightColours[] = {15, 15, 12, 9, 9};
/// The choice prompt stands this far in from the left.
constexpr size_t kChoicePromptIndent = 6;
}  // namespace

PlayOutcome Trivia::PlayQuestions() {
  if (!questions_.is_open()) OpenQuestions();
  for (;;) {
    // Search: a file in which no record carries the wanted number nor 1 has
    // nothing more to ask, which ends play as a quit would.
    if (!questions_.Search(visit_.wantedNumber)) return PlayOutcome::QuitChosen;
    const QuestionRecord record = questions_.Current();
    const bool two_choice = IsTwoChoice(record);
    bool search_on = false;
    while (!search_on) {
      if (!ShowQuestion(record)) return PlayOutcome::TimeSpent;
      const std::string& reply = door_.ctx().CallerAnswer;
      // A two-choice question offers no 3 or 4: they are replies like any other.
      const bool offered = !(two_choice && (reply == "3" || reply == "4"));
      if (!offered) {
        door_.ClearScreens();  // the same question again
      } else if (reply == record.correctKey) {
        Right();
        search_on = true;
      } else if (reply == "5") {
        return PlayOutcome::QuitChosen;
      } else if (reply == "1" || reply == "2" || reply == "3" || reply == "4") {
        Wrong(record);
        search_on = true;
      } else if (reply == " ") {
        search_on = true;  // on to the next record with the same wanted number
      } else {
        door_.ClearScreens();  // the same question again
      }
    }
  }
}

void Trivia::OpenQuestions() { OpenQuestionsOrEnd(door_, questions_); }

void OpenQuestionsOrEnd(door::Door& door, QuestionFile& questions) {
  int error = questions.Open(door.machine().files(), kQuestionFileName);
  if (error == pc::doserr::kNone) return;
  // Without questions there is no game: tell both ends and hand the caller
  // back to the BBS with nothing changed.
  door.NoteEnding(door::EndReason::kCannotPlay);
  door::DoorContext& ctx = door.ctx();
  // The sysop hears why: missing, too large, or the cause the host gave
  // (not readable by the door's user, a folder, a disk fault).
  const std::string why = error == pc::doserr::kFileNotFound || error == pc::doserr::kPathNotFound ? "it is missing"
                          : error == pc::doserr::kInsufficientMemory ? "it is over 16 MB"
                                                                     : pc::WriteFailureText(error);
  door.KeepFault("Could not read ( " + std::string(kQuestionFileName) + " ): " + why + "!");
  door.ClearScreens();
  door.BlankLines(9);
  ShowCentred(door, door.Text(kTextNoQuestions), 12);
  ShowCentred(door, door.Text(kTextTellSysop, {{"@SYSOP@", ctx.SysopName}}), 12);
  door.BlankLines(1);
  door.TimedPause(3);
  door.EndDoor();
}

void ShowWinBanner(door::Door& door) {
  // A screen reader is told the banner's word.
  if (door.screen_reader()) {
    ShowCentred(door, door.Text(kTextRight), kRightColours[0]);
    return;
  }
  std::vector<std::string> banner = WinBanner();
  for (size_t i = 0; i < banner.size(); ++i) ShowCentred(door, banner[i], kRightColours[i]);
}

void ShowQuestionAndChoices(door::Door& door, const QuestionRecord& record) {
  ShowCentred(door, record.questionText, 15);
  door.BlankLines(2);
  if (door.screen_reader()) {
    // Each choice a line of its own, as a screen reader says it best.
    for (const std::string& line : {record.choiceLine1, record.choiceLine2})
      for (const std::string& choice : SplitChoices(line)) ShowCentred(door, choice, 12);
  } else {
    ShowCentred(door, record.choiceLine1, 12);
    ShowCentred(door, record.choiceLine2, 12);
  }
  door.BlankLines(2);
}

bool Trivia::ShowQuestion(const QuestionRecord& record) {
  door::DoorContext& ctx = door_.ctx();
  std::string number_text = door::NumberDigits(visit_.wantedNumber);
  door_.BlankLines(2);
  float minutes_shown = std::fabs(door_.MinutesLeft() - GameTimeReserve);
  Centred(door_.Text(kTextStanding, {{"@NAME@", ShownName(ctx.CallerName)},
                                     {"@PLAYED@", visit_.playedText},
                                     {"@SCORE@", door::NumberDigits(visit_.visitScore)}}),
          15);
  Centred(door_.Text(kTextMinutesLeft, {{"@MINUTES@", door::NumberDigits(minutes_shown)}}), 9);
  if (door_.MinutesLeft() <= GameTimeReserve) return false;

  Centred(door_.Text(kTextQuestionNumber, {{"@NUMBER@", number_text}}), door_.RandomBetween(1, 15));
  door_.BlankLines(1);
  ShowQuestionAndChoices(door_, record);
  door_.AskCaller(std::string(kChoicePromptIndent, ' ') + door_.Text(kTextChoicePrompt, {{"@BBS@", ctx.BbsName}}) + " ",
                  1, 13);
  return true;
}

void Trivia::CountPlayed() {
  visit_.playedText = door::NumberText(std::fabs(static_cast<float>(door::TextValue(visit_.playedText)) + 1));
}

void Trivia::Right() {
  door_.BlankLines(2);
  door_.AddMinutes(5);
  CountPlayed();
  ShowWinBanner(door_);
  visit_.visitScore = std::fabs(visit_.visitScore + 10);
  visit_.wantedNumber = std::fabs(visit_.wantedNumber + 1);
  door_.ClearScreens();
}

void Trivia::Wrong(const QuestionRecord& record) {
  CountPlayed();
  door_.BlankLines(2);
  door_.Show(door_.Text(kTextMissed), 0, 0, 12);
  door_.TimedPause(1);
  door_.RubOutLine();
  door_.TimedPause(1);
  door_.BlankLines(1);
  Centred(record.answerText, 15);
  door_.BlankLines(1);
  door_.AskCaller(PromptText(door_, kTextContinuePrompt), 0, 12);
  if (visit_.visitScore >= 10) visit_.visitScore = std::fabs(visit_.visitScore - 10);
  visit_.wantedNumber = std::fabs(visit_.wantedNumber + 1);
  door_.ClearScreens();
}

}  // namespace game
