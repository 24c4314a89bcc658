// The daily challenge's visit: start-up, title, the one attempt's check, the
// rules once, the day's questions each against the clock, and the boards.

#include "daily/daily_game.h"

#include "daily/daily_texts.h"
#include "door/door.h"
#include "game/art.h"
#include "game/bulletin.h"
#include "game/game_texts.h"
#include "game/trivia.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace daily {

// The settings are kept as the game's own, since StartUp may replace their scoring with a
// partner's. UseSet and PlayFor have to be called between this and Run: StartUp reads both
// pointers once, to choose the day's set.
DailyGame::DailyGame(door::Door& door, DailySettings settings) : door_(door), settings_(std::move(settings)) {
  door_.texts().AddRows(kDailyTexts);
}

namespace {
/// A partner's board tag on its boards' lines.
constexpr size_t kTagWidth = 8;
// The count before the answer prompt has room for two digits.
static_assert(kMostSeconds <= door::Door::kMostAnswerSeconds);
}  // namespace

std::string DailyGame::Prompt(const door::TextRow& row) const { return game::PromptText(door_, row); }

void DailyGame::Centred(std::string text, float colour) { game::ShowCentred(door_, std::move(text), colour); }

void DailyGame::ReportFault(const std::string& file_name, int dos_error) {
  game::ReportWriteFault(door_, file_name, dos_error);
}

// Gives a new MonthFile at each call, so no open state is carried from one step of the visit to
// the next. Callers work the month out from day_, which holds the day only after StartUp.
MonthFile DailyGame::Results(const Month& month) const {
  return MonthFile(door_.machine().files(), month, settings_.new_records);
}

// StartUp comes first, as it fixes day_ and today_ for all that follows. CannotPlay, PlayedAlready
// and BoardsAndExit do not return, so the checks below need no else: passing one means the visit
// goes on.
void DailyGame::Run() {
  StartUp();
  TitleScreen();
  MonthFile month = Results(MonthOf(day_));
  int error = pc::doserr::kNone;
  // The error is looked at before the record, so that a file that could not be read is not taken
  // for a caller with no record this month, who would be let in to play.
  std::optional<PlayerMonth> mine = month.Find(door_.ctx().CallerName, &error);
  if (error != pc::doserr::kNone) {
    ReportFault(month.file_name(), error);
    CannotPlay(kTextResultsUnread);
  }
  // A record for the month may come from another day, so the day itself is looked up. An attempt
  // merely started counts too: a caller who hung up at question 4 does not get questions 4 and 5
  // later.
  if (mine && mine->On(day_.day).attempt != Attempt::kNone) PlayedAlready(*mine);
  if (!RulesSeenBefore(mine)) RulesScreen();
  door_.ClearScreens();
  door_.BlankLines(10);
  Centred(door_.Text(kTextHolds, {{"@QUESTIONS@", std::to_string(today_.questions.size())},
                                  {"@SECONDS@", std::to_string(settings_.scoring.seconds)}}),
          14);
  door_.BlankLines(1);
  door_.AskCaller(Prompt(kTextStartPrompt), 0, 12);
  // The file is asked again because the caller may have sat at the prompts while another node
  // began his attempt. `mine` may still be empty from the first look, so the dereference relies on
  // Start having filled it when it answers kAlreadyPlayed.
  if (!StartAttempt(mine)) PlayedAlready(*mine);
  for (size_t i = 0; i < today_.questions.size(); ++i) PlayQuestion(i);
  // The score is already stored by the last question; this marks the attempt finished. A caller
  // who drops inside the loop never gets here, and his attempt stays as started with the score so
  // far.
  Store(true);
  BoardsAndExit();
}

// Settles what is played, in an order that matters: the question file is opened before a set can
// be drawn from it, and the day is fixed before any source is asked for its set.
void DailyGame::StartUp() {
  game::StartGameDoor(door_);
  game::OpenQuestionsOrEnd(door_, questions_);
  // The day is fixed now: a game begun before midnight ends on its own set.
  day_ = Today(door_.machine().clock(), settings_.zone);
  if (partner_) {
    today_ = partner_->SetFor(day_);
    for_partner_ = !today_.questions.empty();
    // Scoring that comes with the partner's set takes the place of the board's own before the
    // rules are shown or the first clock starts, so the rules, the time limit and the points all
    // agree.
    if (for_partner_ && today_.scoring) settings_.scoring = *today_.scoring;
  }
  // The board's own set is the last resort, built only when neither a partner's set nor UseSet
  // provides one. It may be shorter than asked: with 5 wanted and 3 usable questions it gives 3,
  // which is why the screens count today_.questions and not the setting.
  if (!for_partner_ && !set_) {
    board_set_ = std::make_unique<BoardDailySet>(questions_, game::kQuestionFileName, settings_.key,
                                                 static_cast<size_t>(settings_.questions));
    set_ = board_set_.get();
  }
  if (!for_partner_) today_ = set_->For(day_);
  door_.ClearScreens();
  if (today_.questions.empty()) CannotPlay(kTextNoSet);
}

void DailyGame::TitleScreen() {
  door::DoorContext& ctx = door_.ctx();
  door_.BlankLines(2);
  game::ShowTitleLogo(door_);
  door_.BlankLines(1);
  Centred(door_.Text(kTextPresents, {{"@BBS@", ctx.BbsName}}), 9);
  Centred(door_.Text(kTextToday, {{"@DAY@", DayText(day_)}}), 9);
  door_.BlankLines(1);
  Centred(door_.Text(kTextSameForAll, {{"@NAME@", game::ShownName(ctx.CallerName)}}), 12);
  door_.BlankLines(1);
  // True only when the partner had no questions for the day; the caller is then told that this
  // game does not play the partner's set.
  if (partner_ && !for_partner_) {
    for (const std::string& line : partner_->StandInNotice()) Centred(line, 14);
    door_.BlankLines(1);
  }
  door_.TimedPause(3);
}

void DailyGame::CannotPlay(const door::TextRow& why) {
  door_.NoteEnding(door::EndReason::kCannotPlay);
  door_.ClearScreens();
  door_.BlankLines(9);
  Centred(door_.Text(why), 12);
  Centred(door_.Text(game::kTextTellSysop, {{"@SYSOP@", door_.ctx().SysopName}}), 12);
  door_.BlankLines(1);
  door_.TimedPause(3);
  door_.EndDoor();
}

// A record for this month decides alone, whatever it says; last month's is read only without one.
// Someone who read the rules in November and skipped December therefore sees them again in
// January.
bool DailyGame::RulesSeenBefore(const std::optional<PlayerMonth>& month) {
  if (month) return month->rules_seen;
  std::optional<PlayerMonth> before = Results(MonthBefore(MonthOf(day_))).Find(door_.ctx().CallerName);
  return before && before->rules_seen;
}

void DailyGame::RulesScreen() {
  door_.ClearScreens();
  door_.BlankLines(1);
  // The box's lines stand two columns in.
  std::vector<std::string> lines = {"  " + door_.Text(kTextRulesTitle), ""};
  for (const std::string& line : RulesText(door_.texts(), settings_.scoring, static_cast<int>(today_.questions.size())))
    lines.push_back("  " + line);
  game::ShowBox(door_, lines, 2);
  door_.AskCaller(Prompt(kTextRulesPrompt), 0, 12);
}

// Writes the attempt down before the first question is seen. The two failing outcomes report their
// fault and leave the switch for CannotPlay, which does not return, so no value is missing at the
// end.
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
  CannotPlay(kTextNotRecorded);
}

// Shows the question, takes the timed answer, updates the running totals and stores them before
// the result is shown, so a hang-up at the result screen does not lose the points.
void DailyGame::PlayQuestion(size_t index) {
  const game::QuestionRecord& record = today_.questions[index];
  door::DoorContext& ctx = door_.ctx();
  door_.ClearScreens();
  door_.BlankLines(2);
  Centred(door_.Text(kTextStanding, {{"@NAME@", game::ShownName(ctx.CallerName)},
                                     {"@NUMBER@", std::to_string(index + 1)},
                                     {"@QUESTIONS@", std::to_string(today_.questions.size())},
                                     {"@SCORE@", std::to_string(score_)}}),
          15);
  // A plain caller's terminal cannot show the count, nor should a screen
  // reader say it every second: he is told the limit.
  if (!door_.AnsiCaller() && ctx.ConnectSpeed != 1)
    Centred(door_.Text(kTextSecondsToAnswer, {{"@SECONDS@", std::to_string(settings_.scoring.seconds)}}), 9);
  else
    Centred(door_.Text(kTextBeatTheCount), 9);
  Centred(door_.Text(game::kTextQuestionNumber, {{"@NUMBER@", std::to_string(index + 1)}}), 14);
  door_.BlankLines(1);
  game::ShowQuestionAndChoices(door_, record);
  door::Door::TimedAnswer answer = AskAnswer();
  // The time is tested as well as the key, so a right key that came too late scores as a miss.
  const bool right = answer.in_time && ctx.CallerAnswer == record.correctKey;
  // The streak is updated before the points are worked out, so the present answer counts in it:
  // right, right, wrong, right gives 1, 2, 0, 1.
  streak_ = right ? streak_ + 1 : 0;
  right_ += right ? 1 : 0;
  // Adds the time used, not the time left: with a limit of 20 seconds and 15 left, 5 are added.
  seconds_ += settings_.scoring.seconds - answer.seconds_left;
  const AnswerPoints points = PointsFor(right, answer.seconds_left, streak_, settings_.scoring);
  score_ += points.total();
  Store(false);
  if (right)
    ShowRight(points);
  else
    ShowMissed(record, answer.in_time);
  door_.AskCaller(Prompt(index + 1 < today_.questions.size() ? kTextNextPrompt : kTextBoardsPrompt), 0, 12);
}

// Returns on a choice from 1 to 4 or when time is up. The reply itself stays in the door's
// CallerAnswer, so the caller of this method must look at in_time before trusting it.
door::Door::TimedAnswer DailyGame::AskAnswer() {
  const std::string prompt = " " + door_.Text(kTextAnswerPrompt) + " ";
  door::Door::TimedAnswer answer = door_.AskCallerTimed(prompt, 1, 13, settings_.scoring.seconds);
  // A reply that is none of the choices asks again, on the same clock.
  for (;;) {
    const std::string& reply = door_.ctx().CallerAnswer;
    if (!answer.in_time || reply == "1" || reply == "2" || reply == "3" || reply == "4") return answer;
    // Handing back clock_start keeps the time already spent: after a reply of 7 at 8 seconds of
    // 20, 12 are left for the next try.
    answer = door_.AskCallerTimed(prompt, 1, 13, settings_.scoring.seconds, answer.clock_start);
  }
}

// Lists a bonus whenever its setting is on, even if it brought no points. With only the speed
// bonus on, a full-speed answer worth 10 and 10 reads as 20 points in two parts.
void DailyGame::ShowRight(const AnswerPoints& points) {
  door_.BlankLines(1);
  game::ShowWinBanner(door_);
  door_.BlankLines(1);
  std::string how = door_.Text(kTextPointsAnswer, {{"@POINTS@", std::to_string(points.right)}});
  if (settings_.scoring.speed_bonus)
    how += ", " + door_.Text(kTextPointsSpeed, {{"@POINTS@", std::to_string(points.speed)}});
  if (settings_.scoring.streak_bonus)
    how += ", " + door_.Text(kTextPointsStreak, {{"@POINTS@", std::to_string(points.streak)}});
  Centred(door_.Text(kTextPoints, {{"@POINTS@", std::to_string(points.total())}, {"@PARTS@", how}}), 14);
  door_.BlankLines(1);
}

// The message stands for a second and is rubbed out before the right answer's text appears.
void DailyGame::ShowMissed(const game::QuestionRecord& record, bool in_time) {
  door_.BlankLines(1);
  door_.Show(door_.Text(in_time ? game::kTextMissed : kTextTooLate), 0, 0, 12);
  door_.TimedPause(1);
  door_.RubOutLine();
  door_.BlankLines(1);
  Centred(record.answerText, 15);
  door_.BlankLines(1);
}

// Records the whole score so far, not the last question's points, so storing the same score again
// does no harm. The score is narrowed to 16 bits and so must stay within 0 to 65535. A write fault
// here is reported but play goes on, and the partner is still told.
void DailyGame::Store(bool finished) {
  MonthFile month = Results(MonthOf(day_));
  int error = month.Record(door_.ctx().CallerName, day_.day, static_cast<uint16_t>(score_), finished);
  if (error != pc::doserr::kNone) ReportFault(month.file_name(), error);
  TellPartner(finished);
}

void DailyGame::TellPartner(bool finished) {
  // for_partner_ is set only where partner_ was found non-null, so it guards the pointer as well.
  if (for_partner_) partner_->Scored(door_.ctx().CallerName, day_, {score_, right_, seconds_, finished});
}

void DailyGame::PlayedAlready(const PlayerMonth& month) {
  const PlayerMonth::DayResult& result = month.On(day_.day);
  door_.ClearScreens();
  door_.BlankLines(8);
  Centred(door_.Text(kTextPlayedAlready, {{"@NAME@", game::ShownName(door_.ctx().CallerName)}}), 15);
  door_.BlankLines(1);
  Centred(door_.Text(result.attempt == Attempt::kFinished ? kTextScoreToday : kTextScoreSoFar,
                     {{"@SCORE@", std::to_string(result.score)}}),
          14);
  Centred(door_.Text(kTextOneTry), 12);
  door_.BlankLines(1);
  door_.AskCaller(Prompt(kTextBoardsPrompt), 0, 12);
  BoardsAndExit();
}

void DailyGame::ShowBoardHeading(const door::TextRow& title, std::string_view marker, std::string_view value) {
  game::ShowHeading(door_, door_.Text(title, {{"@BBS@", door_.ctx().BbsName}, {marker, value}}));
}

// The name is fitted to a fixed width so that the scores line up; a tag adds a space and its own
// fixed width. The days played are added only on a month's board, with a separate text for one
// day.
std::string DailyGame::BoardLineText(const BoardLine& line, bool month) const {
  std::string text = pc::Fit(game::ShownName(line.name), game::kBulletinNameLength);
  if (!line.tag.empty()) text += " " + pc::Fit(game::ShownName(line.tag), kTagWidth);
  text += "   " + door::NumberText(static_cast<float>(line.score));
  if (!month) return text;
  return text + "  " +
         (line.days == 1 ? door_.Text(kTextOneDay) : door_.Text(kTextDays, {{"@DAYS@", std::to_string(line.days)}}));
}

void DailyGame::ShowBoardLines(const std::vector<BoardLine>& lines, bool month) {
  if (lines.empty()) Centred(door_.Text(kTextNoScores), 11);
  for (const BoardLine& line : lines) {
    door_.PendingColumn = game::kBulletinListingColumn;
    door_.Show(BoardLineText(line, month), 0, 1, 11);
  }
}

void DailyGame::PartnerBoards() {
  for (const PartnerBoard& board : partner_->Boards(day_)) {
    door_.ClearScreens();
    // The partner's boards are titled by the partner itself.
    game::ShowHeading(door_, board.title);
    ShowBoardLines(board.lines, board.month);
    door_.BlankLines(1);
    door_.AskCaller(Prompt(kTextMorePrompt), 0, 12);
  }
}

void DailyGame::BoardsAndExit() {
  // Tests partner_ and not for_partner_: the partner's boards are shown even when the day was
  // played on another set.
  if (partner_) PartnerBoards();
  MonthFile month = Results(MonthOf(day_));
  Boards boards;
  // A failed read is reported and the screens still follow, with whatever `boards` holds.
  if (int error = month.ReadBoards(day_.day, door_.ctx().CallerName, boards)) ReportFault(month.file_name(), error);
  door_.ClearScreens();
  ShowBoardHeading(kTextTodaysBoard, "@DAY@", DayText(day_));
  ShowBoardLines(boards.today, false);
  // The caller's own line is added only if the list above does not reach it: at place 12 under a
  // list of ten it is shown, at place 3 it is already there.
  if (boards.own && boards.own->place > boards.today.size()) {
    // Below the ten, he sees where he stands: his place before his line.
    game::ShowPlacedLine(door_, boards.own->place, BoardLineText(*boards.own, false));
  }
  Centred(boards.players_today == 1
              ? door_.Text(kTextOnePlayer)
              : door_.Text(kTextPlayers, {{"@PLAYERS@", door::NumberDigits(static_cast<float>(boards.players_today))}}),
          9);
  door_.BlankLines(1);
  door_.AskCaller(Prompt(kTextMorePrompt), 0, 12);

  door_.ClearScreens();
  ShowBoardHeading(kTextMonthsBoard, "@MONTH@", MonthText(MonthOf(day_)));
  ShowBoardLines(boards.month, true);
  door_.BlankLines(1);
  door_.AskCaller(Prompt(kTextMorePrompt), 0, 12);

  door_.ClearScreens();
  const Month before = MonthBefore(MonthOf(day_));
  MonthFile last = Results(before);
  std::vector<BoardLine> last_board;
  if (int error = last.ReadMonthBoard(last_board)) ReportFault(last.file_name(), error);
  ShowBoardHeading(kTextLastMonthsBoard, "@MONTH@", MonthText(before));
  ShowBoardLines(last_board, true);
  door_.BlankLines(1);
  door_.AskCaller(Prompt(game::kTextExitPrompt), 0, 12);
  door_.ClearScreens();
  // EndDoor does not come back, so the question file has to be closed before it.
  questions_.Close();
  door_.BlankLines(10);
  door_.EndDoor();
}

}  // namespace daily
