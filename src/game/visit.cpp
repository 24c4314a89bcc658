// The game driver: the visit's steps from start-up to the closing.

#include "door/door.h"
#include "game/trivia.h"
#include "pc/machine.h"

namespace game {

Trivia::Trivia(door::Door& door) : door_(door) {}

void Trivia::Centred(std::string text, float colour) {
  door_.CentreNext(text);
  door_.ShowText(text, 0, 1, colour);
}

void Trivia::RunTrivia() {
  StartUp();
  TitleScreen();
  FirstQuestion();
  Closing();
}

void Trivia::StartUp() {
  door_.StartDoor();
  door::DoorContext& ctx = door_.ctx();
  ctx.DoorTitle = "Lorvo Trivia";
  ctx.DoorVersion = "1.4b";
  ctx.ShareLoaded = 1;
  ctx.ExitLine1 = "Thanks For Playing Lorvo Trivia";
  ctx.ExitLine2 = "RETURNING TO " + ctx.BbsName;
  ctx.ExitColour1 = 9;
  ctx.ExitColour2 = 9;
  door_.ClearScreens();
  visit_.today = door_.machine().clock().Date();
  visit_.playedText = "0";
}

void Trivia::TitleScreen() {
  door::DoorContext& ctx = door_.ctx();
  door_.BlankLines(2);
  // TODO logo
  door_.BlankLines(1);
  Centred(ctx.BbsName + " PRESENTS THE LORVO TRIVIA GAME", 9);
  Centred("YOUR SYSOP IS " + ctx.SysopName, 9);
  door_.BlankLines(1);
  Centred(ctx.DoorTitle + " Sends A Lorvo Howdy To " + ctx.CallerName + "!", 12);
  door_.BlankLines(1);
  door_.TimedPause(5);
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

void Trivia::Closing() {
  door_.ClearScreens();
  door_.BlankLines(1);
  door_.AskCaller("                 Press Enter To Exit Lorvo Trivia!", 0, 12);
  door_.ClearScreens();
  door_.BlankLines(10);
  door_.EndDoor();
}

}  // namespace game
