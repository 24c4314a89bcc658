// lorvo: the Lorvo Trivia door. Started by the BBS as
//   lorvo DOORCONF.CFG [TYPE]
// in the directory that holds the game's files.

#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/door.h"
#include "game/trivia.h"
#include "door/number_text.h"
#include "pc/clock.h"
#include "pc/host/console.h"
#include "pc/host/cp437.h"
#include "pc/host/signal_watch.h"
#include "pc/host/wiring.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "serial/driver.h"

namespace {

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::string CurrentDirectory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

/// True when stderr's text goes out in UTF-8 (the locale says so).
bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

/// The local screen's rows that hold anything, written out: after a start-up
/// error, so that the sysop sees why whatever the console was, and at the end
/// of a call on a console whose terminal wiped it. The rows go out as glyphs,
/// so that no byte on the screen acts on the terminal.
void ReportLocalScreen(const pc::Screen& screen, std::FILE* out, bool utf8) {
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    std::string text = host::Cp437ToDisplay(screen.RowTrimmed(row), utf8);
    if (!text.empty()) std::fprintf(out, "%s\n", text.c_str());
  }
  std::fflush(out);
}

/// The faults the door met during the call (files it could not write), once
/// more after the end: the console that showed them is gone by now.
void ReportFaults(const std::vector<std::string>& faults) {
  if (faults.empty()) return;
  bool utf8 = Utf8Locale();
  for (const std::string& fault : faults)
    std::fprintf(stderr, "lorvo: %s\n", host::Cp437ToDisplay(fault, utf8).c_str());
}

/// A number as the door writes it, without the space before one that is not negative.
std::string Figure(float value) {
  std::string text = door::NumberText(value);
  door::Door::TrimText(text);
  return text;
}

/// The words for how the call ended, in the end-of-call line.
std::string EndingText(door::EndReason reason, const std::string& end_cause) {
  switch (reason) {
    case door::EndReason::kLeft: return "left";
    case door::EndReason::kCarrierLost: return "carrier lost";
    case door::EndReason::kTimeUp: return "time up";
    case door::EndReason::kKeyboardTime: return "keyboard time";
    case door::EndReason::kSysop: return "sysop";
    case door::EndReason::kSignal: return end_cause.empty() ? "signal" : end_cause;
    case door::EndReason::kCannotPlay: return "no questions";
    case door::EndReason::kNone: break;
  }
  return {};
}

/// One line for the board's log on how the call ended, such as
///   lorvo: node 1, JOHN SMITH, 23 minutes left: carrier lost
/// `end_cause` names what asked for an orderly end from outside, if anything did.
void ReportCallEnd(door::Door& door, const std::string& end_cause) {
  if (door.EndedBy == door::EndReason::kNone) return;
  const door::DoorContext& ctx = door.ctx();
  std::string name = host::Cp437ToDisplay(ctx.CallerName, Utf8Locale());
  std::fprintf(stderr, "lorvo: node %s, %s, %s minute%s left: %s\n", Figure(ctx.NodeNumber).c_str(), name.c_str(),
               Figure(door.MinutesLeftAtEnd).c_str(), door.MinutesLeftAtEnd == 1 ? "" : "s",
               EndingText(door.EndedBy, end_cause).c_str());
}

/// The call has ended: from here a signal (a BBS's second SIGTERM, a hang-up
/// after the end) waits, blocked, and goes with the process, so that it can
/// neither cut the last steps short nor change the exit status.
void HoldEndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signo : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) sigaddset(&signals, signo);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  pc::HostClock clock;
  pc::Machine machine(clock, CurrentDirectory());
  std::unique_ptr<host::Wiring> wiring = host::WireMachine(machine);
  if (!wiring->ok) {
    std::fprintf(stderr, "lorvo: %s\n", wiring->error.c_str());
    return 2;
  }
  serial::Driver driver(machine);
  door::Door door(machine, driver, CommandTail(argc, argv));
  game::Trivia trivia(door);

  int status = 0;
  try {
    try {
      trivia.RunTrivia();
    } catch (const pc::ShutdownRequest&) {
      // The node is being shut down: end the call in order, as any ending does.
      door.NoteEnding(door::EndReason::kSignal);
      door.EndDoor();
    }
  } catch (const pc::ProgramEnd& end) {
    status = end.status;
  }
  HoldEndingSignals();
  machine.Shutdown();
  if (status != 0) {
    ReportLocalScreen(machine.screen(), stderr, Utf8Locale());
    return status;
  }
  // Without a console stderr may be the board's log: the one line says enough there.
  if (std::FILE* terminal = wiring->console ? wiring->console->WipedTerminal() : nullptr)
    ReportLocalScreen(machine.screen(), terminal, wiring->console->utf8());
  ReportFaults(door.faults());
  ReportCallEnd(door, wiring->signals ? wiring->signals->end_cause() : std::string());
  return status;
}
