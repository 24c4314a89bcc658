// The time-left warnings and the sysop's two-row status line.

#include "door/door.h"
#include "door/door_texts.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace door {

namespace {

/// Writes a field of the status line starting at `column`, never past `last`.
void Field(pc::Screen& screen, int row, int column, int last, const std::string& text, int fg, int bg) {
  screen.Locate(row, column);
  screen.SetColour(fg, bg);
  // The text is cut to the columns left: columns 1 to 2 take two characters, and a `last` before
  // `column` takes none.
  int room = last - column + 1;
  screen.Write(text.substr(0, room > 0 ? static_cast<size_t>(room) : 0));
}

/// Spaces in 0 on 7 from the cursor up to and including `last`.
void PadTo(pc::Screen& screen, int last) {
  screen.SetColour(0, 7);
  // Counts from where the last Field left the cursor: after `()` at column 40 it stands at 42, so
  // three blanks fill up to 44.
  int count = last - screen.Column() + 1;
  if (count > 0) screen.Write(std::string(static_cast<size_t>(count), ' '));
}

}  // namespace

void Door::CheckTimeLeft() {
  // Stored first, as DrawStatusLine shows this value and does not work it out itself.
  ctx_.TimeLeft = MinutesLeft();
  WarnTimeLeft(ctx_.TimeLeft);
}

void Door::WarnTimeLeft(float m) {
  if (TimeUpStarted) return;
  for (float threshold : {5.0f, 3.0f, 1.0f}) {
    // LastWarning keeps a minute that is checked many times from warning again. It holds only the
    // latest threshold, so 5 warns anew when time added after the 3 brings the count back up.
    if (m == threshold && LastWarning != threshold) {
      LastWarning = threshold;
      BlankLines(1);
      Show(threshold == 1 ? Text(kTextWarnMinute) : Text(kTextWarnMinutes, {{"@MINUTES@", NumberDigits(threshold)}}), 1,
           1, 12);
    }
  }
  if (m <= 0) {
    // Set before anything is shown, so a check made while the door ends returns at the top.
    TimeUpStarted = true;
    NoteEnding(EndReason::kTimeUp);
    BlankLines(2);
    Show(Text(kTextTimeUp), 1, 1, 12);
    EndDoor();
  }
}

void Door::DrawStatusLine() {
  pc::Screen& screen = machine_.screen();
  int saved_row = screen.Row(), saved_column = screen.Column();
  // The band moves to the two status rows while they are drawn and goes back to 1 to 23 at the
  // end.
  screen.SetScrollBand(24, 25);

  std::string speed = ctx_.ConnectSpeed == 1 ? Text(kTextStatusLocal) : std::to_string(ctx_.ConnectSpeed);
  std::string node = NumberDigits(ctx_.NodeNumber);
  // No PadTo follows the node, so one digit needs the blank to cover both columns.
  if (node.size() == 1) node += ' ';

  // Row 24: node, speed and caller, flags, graphics, minutes left.
  if (ctx_.ShareLoaded == 1)
    Field(screen, 24, 1, 2, node, 14, 4);
  else
    Field(screen, 24, 1, 2, "  ", 0, 7);
  Field(screen, 24, 3, 39, " (" + speed + ") " + pc::ShownName(ctx_.CallerName), 0, 7);
  PadTo(screen, 39);
  std::string flags = "(";
  if (ctx_.PageBellOn == -1) flags += 'B';
  if (ctx_.CallerAlarmOn == -1) flags += 'A';
  Field(screen, 24, 40, 44, flags + ")", 0, 7);
  PadTo(screen, 44);
  std::string graphics = ctx_.GraphicsMode == 1   ? Text(kTextStatusGraphics)
                         : ctx_.GraphicsMode == 0 ? Text(kTextStatusPlain)
                                                  : "";
  Field(screen, 24, 45, 59, "(" + graphics + ")", 0, 7);
  PadTo(screen, 59);
  Field(screen, 24, 60, 78, Text(kTextStatusTimeLeft) + " " + NumberText(ctx_.TimeLeft) + " ", 0, 7);
  PadTo(screen, 78);

  // Row 25: the door library, the title, the start time, the exit flag, the clock.
  Field(screen, 25, 1, 16, " Gravimondel 3.2", 1, 7);
  std::string title = ctx_.DoorTitle + " " + ctx_.DoorVersion;
  int lead = (48 - static_cast<int>(title.size())) / 2;
  // A title of 20 characters gets 14 blanks, one of more than 48 gets none; a negative lead would
  // turn into a huge size_t.
  if (48 - static_cast<int>(title.size()) < 0) lead = 0;
  Field(screen, 25, 17, 67, std::string(static_cast<size_t>(lead), ' ') + title, 0, 7);
  PadTo(screen, 67);
  Field(screen, 25, 68, 72, ctx_.DoorStartTime, 0, 7);
  PadTo(screen, 72);
  if (ctx_.ExitToDosFlag == -1)
    Field(screen, 25, 73, 73, "X", 23, 0);
  else if (ctx_.SysopNextFlag == -1)
    Field(screen, 25, 73, 73, "N", 23, 0);
  else
    Field(screen, 25, 73, 73, " ", 0, 7);
  Field(screen, 25, 74, 78, TimeOfDay(false), 0, 7);
  PadTo(screen, 78);

  screen.SetScrollBand(1, 23);
  screen.SetColour(15, 0);
  // A cursor saved on a status row comes back on row 23, the last one above them.
  screen.Locate(saved_row >= 24 ? 23 : saved_row, saved_column);
  screen.SetCursorVisible(true);
}

}  // namespace door
