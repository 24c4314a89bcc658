// The daily challenge's visit: start-up, title, the one attempt's check, the
// rules once, the day's questions each against the clock, and the boards.

#include "daily/daily_game.h"

#include "door/door.h"
#include "game/art.h"
#include "game/bulletin.h"
#include "game/trivia.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace daily {

namespace {

// The caller's texts, in one place.
constexpr const char* kStartPrompt = "                 Press Enter To Start Today's Challenge!";
constexpr const char* kNextPrompt = "                 Press Enter For The Next Question!";
constexpr const char* kBoardsPrompt = "                 Press Enter To See Today's Boards!";
constexpr const char* kMorePrompt = "                 Press Enter To See More!";
constexpr const char* kRulesPrompt = "                 Press Enter To Go On!";
constexpr const char* kAnswerPrompt = " Press The Number Of Your Choice: ";
constexpr const char* kMissed = "Opps.........  You Missed It!";
constexpr const char* kTimeUp = "Sorry, Your Time Is Up!";
constexpr size_t kBoxInside = 72;
// The count before the answer prompt has room for two digits.
static_assert(kMostSeconds <= door::Door::kMostAnswerSeconds);

/// A partner's board tag on its boards' lines.
constexpr size_t kTagWidth = 8;
/// Where a month's board line says the days played: past the widest total.
constexpr size_t kDaysColumn = game::kBulletinNameLength + 3 + 8;

std::string Figure(double value) { return std::string(pc::Trimmed(door::NumberText(static_cast<float>(value)))); }

}  // namespace

DailyGame::DailyGame(door::Door& door, DailySettings settings) : door_(door), settings_(std::move(settings)) {}

void DailyGame::Centred(std::string text, float colour) { game::ShowCentred(door_, std::move(text), colour); }

void DailyGame::ReportFault(const std::string& file_name, int dos_error) {
  game::ReportWriteFault(door_, file_name, dos_error);
}

MonthFile DailyGame::Results(const Month& month) const {
  return MonthFile(door_.machine().files(), month, settings_.new_records);
}

void DailyGame::Run() {
  StartUp();
  TitleScreen();
  MonthFile month = Results(MonthOf(day_));
  int error = pc::doserr::kNone;
  std::optional<PlayerMonth> mine = month.Find(door_.ctx().CallerName, &error);
  if (error != pc::doserr::kNone) {
    ReportFault(month.file_name(), error);
    CannotPlay("Today's Results Cannot Be Read Just Now!");
  }
  if (mine && mine->On(day_.day).attempt != Attempt::kNone) PlayedAlready(*mine);
  if (!RulesSeenBefore(mine)) RulesScreen();
  door_.ClearScreens();
  door_.BlankLines(10);
  Centred("Today's Challenge Holds " + std::to_string(today_.questions.size()) + " Questions, " +
              std::to_string(settings_.scoring.seconds) + " Seconds Each.",
          14);
  door_.BlankLines(1);
  door_.AskCaller(kStartPrompt, 0, 12);
  if (!StartAttempt(mine)) PlayedAlready(*mine);
  for (size_t i = 0; i < today_.questions.size(); ++i) PlayQuestion(i);
  Store(true);
  BoardsAndExit();
}

void DailyGame::StartUp() {
  game::StartGameDoor(door_);
  game::OpenQuestionsOrEnd(door_, questions_);
  // The day is fixed now: a game begun before midnight ends on its own set.
  day_ = Today(door_.machine().clock(), settings_.zone);
  if (partner_) {
    today_ = partner_->SetFor(day_);
    for_partner_ = !today_.questions.empty();
    if (for_partner_ && today_.scoring) settings_.scoring = *today_.scoring;
  }
  if (!for_partner_ && !set_) {
    board_set_ = std::make_unique<BoardDailySet>(questions_, game::kQuestionFileName, settings_.key,
                                                 static_cast<size_t>(settings_.questions));
    set_ = board_set_.get();
  }
  if (!for_partner_) today_ = set_->For(day_);
  door_.ClearScreens();
  if (today_.questions.empty()) CannotPlay("There Are No Questions For Today's Challenge!");
}

void DailyGame::TitleScreen() {
  door::DoorContext& ctx = door_.ctx();
  door_.BlankLines(2);
  for (const std::string& line : game::TitleLogo()) door_.Show(line, 0, 1, 12);
  door_.BlankLines(1);
  Centred(ctx.BbsName + " PRESENTS THE LORVO TRIVIA DAILY CHALLENGE", 9);
  Centred("TODAY'S CHALLENGE: " + DayText(day_), 9);
  door_.BlankLines(1);
  Centred("The Same Questions For Every Caller Today, " + ctx.CallerName + "!", 12);
  door_.BlankLines(1);
  if (partner_ && !for_partner_) {
    for (const std::string& line : partner_->StandInNotice()) Centred(line, 14);
    door_.BlankLines(1);
  }
  door_.TimedPause(3);
}

void DailyGame::CannotPlay(const std::string& why) {
  door_.NoteEnding(door::EndReason::kCannotPlay);
  door_.ClearScreens();
  door_.BlankLines(9);
  Centred("Sorry, " + why, 12);
  Centred("Please Let Your Sysop " + door_.ctx().SysopName + " Know.", 12);
  door_.BlankLines(1);
  door_.TimedPause(3);
  door_.EndDoor();
}

bool DailyGame::RulesSeenBefore(const std::optional<PlayerMonth>& month) {
  if (month) return month->rules_seen;
  std::optional<PlayerMonth> before = Results(MonthBefore(MonthOf(day_))).Find(door_.ctx().CallerName);
  return before && before->rules_seen;
}

void DailyGame::RulesScreen() {
  door_.ClearScreens();
  door_.BlankLines(1);
  const std::string rule(kBoxInside, '\xCD');
  Centred("\xC9" + rule + "\xBB", 2);
  Centred("\xBA" + pc::Fit("          ===(  The Lorvo Trivia Daily Challenge  )===", kBoxInside) + "\xBA", 2);
  Centred("\xBA" + std::string(kBoxInside, ' ') + "\xBA", 2);
  for (const std::string& line : RulesText(settings_.scoring, static_cast<int>(today_.questions.size())))
    Centred("\xBA" + pc::Fit("  " + line, kBoxInside) + "\xBA", 2);
  Centred("\xC8" + rule + "\xBC", 2);
  door_.AskCaller(kRulesPrompt, 0, 12);
}

bool DailyGame::StartAttempt(std::optional<PlayerMonth>& found) {
  MonthFile month = Results(MonthOf(day_));
  int error = pc::doserr::kNone;
  switch (month.Start(door_.ctx().CallerName, day_.day, true, &found, &error)) {
    case StartOutcome::kStarted:
      TellPartner(false);
      return true;
    case StartOutcome::kAlreadyPlayed:
      return false;
    case StartOutcome::kNoRoom:
      door_.ReportFault("No room for another player in " + month.file_name() + "!");
      break;
    case StartOutcome::kFailed:
      ReportFault(month.file_name(), error);
      break;
  }
  // An attempt that cannot be recorded is not played: it could be played again.
  CannotPlay("Today's Challenge Cannot Be Recorded Just Now!");
}

void DailyGame::PlayQuestion(size_t index) {
  const game::QuestionRecord& record = today_.questions[index];
  door::DoorContext& ctx = door_.ctx();
  door_.ClearScreens();
  door_.BlankLines(2);
  Centred("<<< " + ctx.CallerName + ", Question " + std::to_string(index + 1) + " Of " +
              std::to_string(today_.questions.size()) + " And Your Score Is : " + std::to_string(score_) + "  >>>",
          15);
  // A plain caller's terminal cannot show the count: he is told the limit.
  if (ctx.GraphicsMode == 0 && ctx.ConnectSpeed != 1)
    Centred("You Have " + std::to_string(settings_.scoring.seconds) + " Seconds To Answer!", 9);
  else
    Centred("Answer Before The Count Runs Out!", 9);
  Centred(game::QuestionNumberLine(door::NumberText(static_cast<float>(index + 1))), 14);
  door_.BlankLines(1);
  game::ShowQuestionAndChoices(door_, record);
  door::Door::TimedAnswer answer = AskAnswer();
  const bool right = answer.in_time && ctx.CallerAnswer == record.correctKey;
  streak_ = right ? streak_ + 1 : 0;
  right_ += right ? 1 : 0;
  seconds_ += settings_.scoring.seconds - answer.seconds_left;
  const AnswerPoints points = PointsFor(right, answer.seconds_left, streak_, settings_.scoring);
  score_ += points.total();
  Store(false);
  if (right)
    ShowRight(points);
  else
    ShowMissed(record, answer.in_time);
  door_.AskCaller(index + 1 < today_.questions.size() ? kNextPrompt : kBoardsPrompt, 0, 12);
}

door::Door::TimedAnswer DailyGame::AskAnswer() {
  door::Door::TimedAnswer answer = door_.AskCallerTimed(kAnswerPrompt, 1, 13, settings_.scoring.seconds);
  // A reply that is none of the choices asks again, on the same clock.
  for (;;) {
    const std::string& reply = door_.ctx().CallerAnswer;
    if (!answer.in_time || reply == "1" || reply == "2" || reply == "3" || reply == "4") return answer;
    answer = door_.AskCallerTimed(kAnswerPrompt, 1, 13, settings_.scoring.seconds, answer.clock_start);
  }
}

void DailyGame::ShowRight(const AnswerPoints& points) {
  door_.BlankLines(1);
  game::ShowWinBanner(door_);
  door_.BlankLines(1);
  std::string how = std::to_string(points.right) + " For The Answer";
  if (settings_.scoring.speed_bonus) how += ", " + std::to_string(points.speed) + " For Speed";
  if (settings_.scoring.streak_bonus) how += ", " + std::to_string(points.streak) + " For The Streak";
  Centred("+" + std::to_string(points.total()) + " Points: " + how, 14);
  door_.BlankLines(1);
}

void DailyGame::ShowMissed(const game::QuestionRecord& record, bool in_time) {
  door_.BlankLines(1);
  door_.Show(in_time ? kMissed : kTimeUp, 0, 0, 12);
  door_.TimedPause(1);
  door_.RubOutLine();
  door_.BlankLines(1);
  Centred(record.answerText, 15);
  door_.BlankLines(1);
}

void DailyGame::Store(bool finished) {
  MonthFile month = Results(MonthOf(day_));
  int error = month.Record(door_.ctx().CallerName, day_.day, static_cast<uint16_t>(score_), finished);
  if (error != pc::doserr::kNone) ReportFault(month.file_name(), error);
  TellPartner(finished);
}

void DailyGame::TellPartner(bool finished) {
  if (for_partner_) partner_->Scored(door_.ctx().CallerName, day_, {score_, right_, seconds_, finished});
}

void DailyGame::PlayedAlready(const PlayerMonth& month) {
  const PlayerMonth::DayResult& result = month.On(day_.day);
  door_.ClearScreens();
  door_.BlankLines(8);
  Centred("You Have Played Today's Challenge, " + door_.ctx().CallerName + "!", 15);
  door_.BlankLines(1);
  Centred((result.attempt == Attempt::kFinished ? "Your Score Today Is " : "Your Score So Far Today Is ") +
              std::to_string(result.score) + ".",
          14);
  Centred("One Try A Day: Come Back Tomorrow For A New Set!", 12);
  door_.BlankLines(1);
  door_.AskCaller(kBoardsPrompt, 0, 12);
  BoardsAndExit();
}

void DailyGame::ShowBoardHeading(const std::string& title, bool with_bbs) {
  Centred(with_bbs ? door_.ctx().BbsName + " " + title : title, 15);
  Centred(std::string(game::kBulletinRuleWidth, '*'), 12);
}

std::string DailyGame::BoardLineText(const BoardLine& line, bool month) {
  std::string text = pc::Fit(game::ShownName(line.name), game::kBulletinNameLength);
  if (!line.tag.empty()) text += " " + pc::Fit(game::ShownName(line.tag), kTagWidth);
  text += "   " + door::NumberText(static_cast<float>(line.score));
  const size_t days_column = kDaysColumn + (line.tag.empty() ? 0 : kTagWidth + 1);
  if (month)
    text = pc::Fit(text, days_column) + "(" + std::to_string(line.days) + (line.days == 1 ? " Day)" : " Days)");
  return text;
}

void DailyGame::ShowBoardLines(const std::vector<BoardLine>& lines, bool month) {
  if (lines.empty()) Centred("No Scores Yet.", 11);
  for (const BoardLine& line : lines) {
    door_.PendingColumn = game::kBulletinListingColumn;
    door_.Show(BoardLineText(line, month), 0, 1, 11);
  }
}

void DailyGame::PartnerBoards() {
  for (const PartnerBoard& board : partner_->Boards(day_)) {
    door_.ClearScreens();
    ShowBoardHeading(board.title, false);
    ShowBoardLines(board.lines, board.month);
    door_.BlankLines(1);
    door_.AskCaller(kMorePrompt, 0, 12);
  }
}

void DailyGame::BoardsAndExit() {
  if (partner_) PartnerBoards();
  MonthFile month = Results(MonthOf(day_));
  Boards boards;
  if (int error = month.ReadBoards(day_.day, door_.ctx().CallerName, boards)) ReportFault(month.file_name(), error);
  door_.ClearScreens();
  ShowBoardHeading("DAILY CHALLENGE " + DayText(day_) + ": TODAY'S TOP 10");
  ShowBoardLines(boards.today, false);
  if (boards.own && boards.own->place > boards.today.size()) {
    // Below the ten, he sees where he stands: his place before his line.
    std::string place = "#" + std::to_string(boards.own->place) + "  ";
    door_.PendingColumn = game::kBulletinListingColumn - static_cast<float>(place.size());
    door_.Show(place + BoardLineText(*boards.own, false), 0, 1, 11);
  }
  Centred(Figure(static_cast<double>(boards.players_today)) + (boards.players_today == 1 ? " Player Today." : " Players Today."), 9);
  door_.BlankLines(1);
  door_.AskCaller(kMorePrompt, 0, 12);

  door_.ClearScreens();
  ShowBoardHeading("THIS MONTH'S TOP 10 (" + MonthText(MonthOf(day_)) + ")");
  ShowBoardLines(boards.month, true);
  door_.BlankLines(1);
  door_.AskCaller(kMorePrompt, 0, 12);

  door_.ClearScreens();
  const Month before = MonthBefore(MonthOf(day_));
  MonthFile last = Results(before);
  std::vector<BoardLine> last_board;
  if (int error = last.ReadMonthBoard(last_board)) ReportFault(last.file_name(), error);
  ShowBoardHeading("LAST MONTH'S TOP 10 (" + MonthText(before) + ")");
  ShowBoardLines(last_board, true);
  door_.BlankLines(1);
  game::LeaveToTheBbs(door_, questions_);
}

}  // namespace daily
