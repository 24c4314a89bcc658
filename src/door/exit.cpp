// Door exit: the closing text, the drop-file write-back, the sharing retries,
// the port, and the end of the program. Every ending of a call comes here.

#include <new>

#include "door/bbs_type.h"
#include "door/door.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "pc/text.h"
#include "serial/driver.h"

namespace door {

void Door::NoteEnding(EndReason reason) {
  if (EndedBy != EndReason::kNone) return;
  EndedBy = reason;
  MinutesLeftAtEnd = MinutesLeft();
}

int Door::RunCall(const std::function<void()>& visit) {
  try {
    try {
      visit();
    } catch (const pc::ShutdownRequest&) {
      // The node is being shut down: end the call in order, as any ending does.
      NoteEnding(EndReason::kSignal);
      EndDoor();
    } catch (const std::bad_alloc&) {
      // What was being built is gone with the unwinding, so the ending has
      // room. Once the ending has begun it is not begun again: the drop file
      // is written back once.
      if (ending_) return kOutOfMemoryStatus;
      if (!call_started_) {
        LocalMessage("Out of memory!", 12);
        StartupFailed();
      }
      ReportFault("Out of memory: the call was ended!");
      NoteEnding(EndReason::kOutOfMemory);
      EndDoor();
    }
  } catch (const pc::ProgramEnd& end) {
    return end.status;
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryStatus;
  }
  return 0;
}

void Door::EndDoor() {
  NoteEnding(EndReason::kLeft);
  ending_ = true;
  machine_.BeginEnding();
  if (ClosingScreenShown) {
    // The game's own closing screen said goodbye.
  } else if (pc::Trimmed(ctx_.ExitLine1).empty()) {
    Show("Closing Door ", 0, 0, 10);
    for (int i = 0; i < 3; ++i) {
      TimedPause(1);
      Show(". ", 0, 0, 13);
    }
    Show("Click!", 0, 1, 12);
    Show("Returning you to PCBoard ", 0, 0, 14);
    Show(". . . ", 0, 0, 13);
    Show("Please wait ", 0, 0, 15);
    Show(". . .", 0, 1, 13);
  } else {
    if (ctx_.ExitColour1 == 0 || ctx_.ExitColour1 > 15) ctx_.ExitColour1 = 10;
    if (ctx_.ExitColour2 == 0 || ctx_.ExitColour2 > 15) ctx_.ExitColour2 = 13;
    ShowText(ctx_.ExitLine1, 0, 1, ctx_.ExitColour1);
    ShowText(ctx_.ExitLine2, 0, 1, ctx_.ExitColour2);
  }

  if (const BbsType* type = TypeOfKey(ctx_.BbsType)) WriteDropFile(*type->kind);

  if (ctx_.ShareLoaded == 1) SetShareRetries(3, 1);

  if (ctx_.ConnectSpeed != 1 && ctx_.ComPortName != "COM0:") {
    int16_t port = PortNumber();
    int16_t status = 0;
    driver_.PortClose(port, status);
  }
  machine_.Terminate(0);
}

}  // namespace door
