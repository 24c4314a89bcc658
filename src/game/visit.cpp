// The game driver: the visit's steps from start-up to the closing.

#include "door/door.h"
#include "game/art.h"
#include "game/bulletin.h"
#include "game/game_texts.h"
#include "game/sysop_screens.h"
#include "game/trivia.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace game {

namespace {

/// The prompts stand this far in from the left.
constexpr size_t kPromptIndent = 17;

}  // namespace

Trivia::Trivia(door::Door& door) : door_(door) {}

std::string PromptText(const door::Door& door, const door::TextRow& row) {
  return std::string(kPromptIndent, ' ') + door.Text(row);
}

void ShowCentred(door::Door& door, std::string text, float colour) {
  door.CentreNext(text);
  door.ShowText(text, 0, 1, colour);
}

void ShowTitleLogo(door::Door& door) {
  // A screen reader has nothing to say of the logo: the line after it names the game.
  if (door.screen_reader()) return;
  for (const std::string& line : TitleLogo()) door.Show(line, 0, 1, 12);
}

void ShowBox(door::Door& door, const std::vector<std::string>& lines, float colour) {
  if (door.screen_reader()) {
    for (const std::string& line : lines) ShowCentred(door, line, colour);
    return;
  }
  const std::string rule(kBoxInside, '\xCD');
  ShowCentred(door, "\xC9" + rule + "\xBB", colour);
  for (const std::string& line : lines) ShowCentred(door, "\xBA" + pc::Fit(line, kBoxInside) + "\xBA", colour);
  ShowCentred(door, "\xC8" + rule + "\xBC", colour);
}

void ShowHeading(door::Door& door, const std::string& title) {
  ShowCentred(door, title, 15);
  // A rule says nothing to a screen reader.
  if (!door.screen_reader()) ShowCentred(door, std::string(kBulletinRuleWidth, '*'), 12);
}

void Trivia::Centred(std::string text, float colour) { ShowCentred(door_, std::move(text), colour); }

void ReportWriteFault(door::Door& door, const std::string& file_name, int dos_error) {
  door.ReportFault("Could not write ( " + file_name + " ): " + pc::WriteFailureText(dos_error) + "!");
}

void Trivia::ReportWriteFault(const std::string& file_name, int dos_error) {
  game::ReportWriteFault(door_, file_name, dos_error);
}

void Trivia::RunTrivia() {
  StartUp();
  TitleScreen();
  PickPlayerFile();
  if (visit_.playerFile.empty() || door_.FileExists(visit_.playerFile) == 0)
    NewPlayer();
  else
    ReturningPlayer();
  FirstQuestion();
  if (PlayQuestions() == PlayOutcome::TimeSpent) OutOfTime();
  Closing();
}

void StartGameDoor(door::Door& door) {
  // The game's texts are the sysop's too: LORVO.LNG is read as the door starts.
  door.texts().AddRows(kGameTexts);
  door.StartDoor();
  door::DoorContext& ctx = door.ctx();
  ctx.DoorTitle = "Lorvo Trivia";
  ctx.DoorVersion = LORVO_VERSION;
  ctx.ShareLoaded = 1;
  ctx.ExitLine1 = door.Text(kTextThanks);
  ctx.ExitLine2 = door.Text(kTextReturning, {{"@BBS@", ctx.BbsName}});
  ctx.ExitColour1 = 9;
  ctx.ExitColour2 = 9;
}

void Trivia::StartUp() {
  StartGameDoor(door_);
  // Without questions there is no game: the caller hears so before anything else.
  OpenQuestions();
  door_.ClearScreens();
  visit_.today = door_.machine().clock().Date();
  visit_.playedText = "0";
}

void Trivia::PickPlayerFile() {
  const std::string& name = door_.ctx().CallerName;
  PlayerFileChoice choice = ChoosePlayerFile(door_.machine().files(), name, kQuestionFileName);
  visit_.playerFile = choice.file;
  if (choice.refused.empty()) return;
  refused_player_file_ = "Not a player file ( " + choice.refused + " ): " + name +
                         (choice.file.empty() ? " plays without one!" : " plays from " + choice.file + "!");
}

void Trivia::TitleScreen() {
  if (!ShowSysopScreen(door_, kTitleScreen)) BuiltInTitle();
  door_.TimedPause(5);
}

void Trivia::BuiltInTitle() {
  door::DoorContext& ctx = door_.ctx();
  door_.BlankLines(2);
  ShowTitleLogo(door_);
  door_.BlankLines(1);
  Centred(door_.Text(kTextPresents, {{"@BBS@", ctx.BbsName}}), 9);
  Centred(door_.Text(kTextYourSysop, {{"@SYSOP@", ctx.SysopName}}), 9);
  door_.BlankLines(1);
  Centred(door_.Text(kTextHowdy, {{"@NAME@", ShownName(ctx.CallerName)}}), 12);
  door_.BlankLines(1);
}

void Trivia::NewPlayer() {
  door::DoorContext& ctx = door_.ctx();
  door_.ClearScreens();
  door_.BlankLines(4);
  if (!refused_player_file_.empty()) door_.ReportFault(refused_player_file_);
  // A file that could not be made (a full disk) is made at the closing if it
  // can be then; meanwhile the visit goes on with the caller's own facts.
  bool made = false;
  if (!visit_.playerFile.empty()) {
    int error = player_.CreatePlayerFile(door_.machine().files(), visit_.playerFile, ctx.CallerName, visit_.today);
    if (error != pc::doserr::kNone) ReportWriteFault(visit_.playerFile, error);
    made = error == pc::doserr::kNone;
  }
  std::string stored_name = made ? player_.ReadPlayerRecord(1) : ctx.CallerName;
  Centred(door_.Text(kTextNewWelcome, {{"@NAME@", ShownName(stored_name)}}), 15);
  Centred(door_.Text(kTextNewFile), 12);

  door_.TimedPause(1);
  // ShowText keeps the centring spaces in the text, so the second row of dots
  // stands in the same column as the first. A screen reader is spared the
  // dots, not the wait.
  std::string dots(40, '.');
  float white = 15;
  if (!door_.screen_reader()) {
    door_.CentreNext(dots);
    door_.ShowText(dots, 0, 1, white);
  }
  door_.TimedPause(1);
  if (!door_.screen_reader()) door_.ShowText(dots, 0, 1, white);
  door_.TimedPause(1);

  Centred(door_.Text(kTextNewDone), 12);
  if (made) visit_.today = player_.ReadPlayerRecord(2);
  Centred(door_.Text(kTextNewDate, {{"@DATE@", visit_.today}}), 9);
  Centred(door_.Text(kTextNewNoScore), 15);
  Centred(door_.Text(kTextGoodLuck), 12);
  door_.TimedPause(2);
  door_.ClearScreens();
  if (!ShowSysopScreen(door_, kInstructionsScreen)) {
    door_.BlankLines(1);
    InstructionScreen();
  }
  door_.AskCaller(PromptText(door_, kTextStartPrompt), 0, 12);
  player_.Close();
  door_.ClearScreens();
}

void Trivia::InstructionScreen() {
  std::vector<std::string> lines;
  for (const door::TextRow* row : kInstructionTexts) lines.push_back(door_.Text(*row));
  ShowBox(door_, lines, 2);
}

void Trivia::ReturningPlayer() {
  pc::DosFiles& files = door_.machine().files();
  door_.ClearScreens();
  door_.BlankLines(4);

  // A file that cannot be opened greets with empty records; the open under
  // the lock below tells the sysop why.
  static_cast<void>(player_.Open(files, visit_.playerFile));
  // Record 1 holds the name of whoever made the file: maybe another caller.
  Centred(door_.Text(kTextBackWelcome, {{"@NAME@", ShownName(player_.ReadPlayerRecord(1))}}), 15);
  Centred(door_.Text(kTextBackLast, {{"@DATE@", player_.ReadPlayerRecord(2)}}), 12);
  Centred(door_.Text(kTextBackScore, {{"@TOTAL@", player_.ReadPlayerRecord(3)}}), 14);
  player_.Close();

  door_.BlankLines(2);
  door_.BlinkNext = 1;
  Centred(door_.Text(kTextGoodLuck), 10);
  door_.TimedPause(3);
  door_.ClearScreens();

  // The player file stays locked until the total is stored in the bulletin,
  // so that a closing for the same player on another node cannot post
  // between the two; the listing goes out once both files are let go, so no
  // node waits on this caller's line.
  ShowBulletinHeading();
  int error = player_.OpenToPost(files, visit_.playerFile, visit_.today);
  visit_.previousTotal = static_cast<float>(door::TextValue(player_.ReadPlayerRecord(3)));
  BulletinListing listing;
  if (error == pc::doserr::kNone) {
    listing = StoreTotal(visit_.previousTotal, kBulletinFileName);
  } else {
    // A file that could not be held (another node kept it locked) has given
    // no total: the bulletin is listed as it stands, not given a 0.
    ReportWriteFault(visit_.playerFile, error);
    listing = ReadListing(files, kBulletinFileName, door_.ctx().CallerName);
  }
  player_.Close();
  ListBulletin(listing);

  door_.BlankLines(2);
  door_.AskCaller(PromptText(door_, kTextStartPrompt), 0, 12);
}

void Trivia::FirstQuestion() {
  visit_.playedText = "0";
  door_.ClearScreens();
  visit_.wantedNumber = door_.RandomBetween(1, 200);
  door_.BlankLines(10);
  door_.BlinkNext = 1;
  Centred(door_.Text(kTextFirstQuestion, {{"@NUMBER@", door::NumberDigits(visit_.wantedNumber)}}), 12);
  door_.TimedPause(2);
  door_.ClearScreens();
}

void Trivia::OutOfTime() {
  door::DoorContext& ctx = door_.ctx();
  door_.ClearScreens();
  door_.BlankLines(9);
  Centred(door_.Text(kTextOutOfTime, {{"@NAME@", ShownName(ctx.CallerName)}}), 12);
  door_.TimedPause(3);
}

void Trivia::Closing() {
  door_.ClearScreens();
  ShowBulletinHeading();
  pc::DosFiles& files = door_.machine().files();
  int error = pc::doserr::kNone;
  bool posted = false;
  BulletinListing listing;
  // The total goes into the bulletin while the player file is still locked;
  // the listing waits until both are let go.
  if (!visit_.playerFile.empty()) {
    AddToPlayerTotal(
        files, visit_.playerFile, door_.ctx().CallerName, visit_.visitScore, visit_.today,
        [&](float total) {
          if (error != pc::doserr::kNone) ReportWriteFault(visit_.playerFile, error);
          posted = true;
          listing = StoreTotal(total, kBulletinFileName);
        },
        &error);
  }
  if (!posted) {
    // No player file holds a total: the bulletin is listed as it stands.
    if (!visit_.playerFile.empty()) ReportWriteFault(visit_.playerFile, error);
    listing = ReadListing(files, kBulletinFileName, door_.ctx().CallerName);
  }
  ListBulletin(listing);
  door_.BlankLines(1);
  door_.AskCaller(PromptText(door_, kTextExitPrompt), 0, 12);
  door_.ClearScreens();
  questions_.Close();
  door_.ClosingScreenShown = ShowSysopScreen(door_, kClosingScreen);
  if (!door_.ClosingScreenShown) door_.BlankLines(10);
  door_.EndDoor();
}

}  // namespace game
