// The game driver: the visit's steps from start-up to the closing.

#include "door/door.h"
#include "game/art.h"
#include "game/bulletin.h"
#include "game/trivia.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace game {

namespace {

constexpr const char* kStartPrompt = "                 Press Enter To Start Playing Lorvo Trivia!";
constexpr const char* kExitPrompt = "                 Press Enter To Exit Lorvo Trivia!";

/// The instruction screen's texts, each 72 characters inside the box.
constexpr const char* kInstructions[] = {
    "          ===(  New Player Instructions For Lorvo Trivia )===           ",
    "",
    "  Lorvo Trivia Will Randomly Pick A Trivia Question And Display That    ",
    "  Question To You With Several Possible Answers.  You Must Pick One     ",
    "  Of Several Answers.  When You Choose An Answer The Game Will Tell     ",
    "  You If That Answer Is Correct Or Not.  If Your Choice Is Correct      ",
    "  Ten Points Will Be Added To Your Score.  If Your Choice Is Not The    ",
    "  Right One, Ten Points Will Be Deducted From Your Score, If You Have   ",
    "  A Score.  Otherwise Your Score Will Remain 000.  Then You Will Be     ",
    "  Showen The Correct Answer, So You Can Remember It Next Time. Next     ",
    "  You Will Be Asked If You Want To Play Again Or Return To The BBS.     ",
    "  When You Quit Your New Score Will Be Added To The Score Bulletin.     ",
    "",
    "  The Next Time You Log On And Return To Lorvo Trivia It Will Remember  ",
    "  Your Previous Score And The Last Time You Were On Line.  You New      ",
    "  Scores Will Then Be Added To The Old Scores, And Shown In The Score   ",
    "  Bulletin.  You Will See This Screen Only Once.  Enjoy Lorvo Trivia!   ",
};
constexpr size_t kBoxInside = 72;

}  // namespace

Trivia::Trivia(door::Door& door) : door_(door) {}

void ShowCentred(door::Door& door, std::string text, float colour) {
  door.CentreNext(text);
  door.ShowText(text, 0, 1, colour);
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
  door.StartDoor();
  door::DoorContext& ctx = door.ctx();
  ctx.DoorTitle = "Lorvo Trivia";
  ctx.DoorVersion = LORVO_VERSION;
  ctx.ShareLoaded = 1;
  ctx.ExitLine1 = "Thanks For Playing Lorvo Trivia";
  ctx.ExitLine2 = "RETURNING TO " + ctx.BbsName;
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
  door::DoorContext& ctx = door_.ctx();
  door_.BlankLines(2);
  for (const std::string& line : TitleLogo()) door_.Show(line, 0, 1, 12);
  door_.BlankLines(1);
  Centred(ctx.BbsName + " PRESENTS THE LORVO TRIVIA GAME", 9);
  Centred("YOUR SYSOP IS " + ctx.SysopName, 9);
  door_.BlankLines(1);
  Centred(ctx.DoorTitle + " Sends A Lorvo Howdy To " + ctx.CallerName + "!", 12);
  door_.BlankLines(1);
  door_.TimedPause(5);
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
  Centred(ctx.DoorTitle + " Welcomes " + stored_name + " As a new Player!", 15);
  Centred("We Will Create A Player Data File For You!", 12);

  door_.TimedPause(1);
  // ShowText keeps the centring spaces in the text, so the second row of dots
  // stands in the same column as the first.
  std::string dots(40, '.');
  float white = 15;
  door_.CentreNext(dots);
  door_.ShowText(dots, 0, 1, white);
  door_.TimedPause(1);
  door_.ShowText(dots, 0, 1, white);
  door_.TimedPause(1);

  Centred("Done!", 12);
  if (made) visit_.today = player_.ReadPlayerRecord(2);
  Centred(visit_.today + " Is Your Original Player Date!", 9);
  Centred("You Do Not Have A Score Recorded Yet!", 15);
  Centred("Good Luck And Enjoy " + ctx.DoorTitle + "!", 12);
  door_.TimedPause(2);
  door_.ClearScreens();
  door_.BlankLines(1);

  InstructionScreen();
  door_.AskCaller(kStartPrompt, 0, 12);
  player_.Close();
  door_.ClearScreens();
}

void Trivia::InstructionScreen() {
  const std::string rule(kBoxInside, '\xCD');
  Centred("\xC9" + rule + "\xBB", 2);
  for (const char* text : kInstructions) {
    Centred("\xBA" + pc::Fit(text, kBoxInside) + "\xBA", 2);
  }
  Centred("\xC8" + rule + "\xBC", 2);
}

void Trivia::ReturningPlayer() {
  door::DoorContext& ctx = door_.ctx();
  pc::DosFiles& files = door_.machine().files();
  door_.ClearScreens();
  door_.BlankLines(4);

  // A file that cannot be opened greets with empty records; the open under
  // the lock below tells the sysop why.
  static_cast<void>(player_.Open(files, visit_.playerFile));
  // Record 1 holds the name of whoever made the file: maybe another caller.
  Centred("Welcome Back To Lorvo Trivia " + ShownName(player_.ReadPlayerRecord(1)) + "!", 15);
  Centred("You Last Played Lorvo Trivia On " + player_.ReadPlayerRecord(2), 12);
  Centred("Your Previous High Score Was " + player_.ReadPlayerRecord(3), 14);
  player_.Close();

  door_.BlankLines(2);
  door_.BlinkNext = 1;
  Centred("Good Luck And Enjoy " + ctx.DoorTitle + "!", 10);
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
  door_.AskCaller(kStartPrompt, 0, 12);
}

void Trivia::FirstQuestion() {
  visit_.playedText = "0";
  door_.ClearScreens();
  visit_.wantedNumber = door_.RandomBetween(1, 200);
  door_.BlankLines(10);
  door_.BlinkNext = 1;
  Centred("<<< You Will Start With Question Number" + door::NumberText(visit_.wantedNumber) + " >>>", 12);
  door_.TimedPause(2);
  door_.ClearScreens();
}

void Trivia::OutOfTime() {
  door::DoorContext& ctx = door_.ctx();
  door_.ClearScreens();
  door_.BlankLines(9);
  Centred("Sorry " + ctx.CallerName + " You Ran Out Of Time In " + ctx.DoorTitle, 12);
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
  LeaveToTheBbs(door_, questions_);
}

void LeaveToTheBbs(door::Door& door, QuestionFile& questions) {
  door.AskCaller(kExitPrompt, 0, 12);
  door.ClearScreens();
  questions.Close();
  door.BlankLines(10);
  door.EndDoor();
}

}  // namespace game
