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
#include "pc/clock.h"
#include "pc/host/cp437.h"
#include "pc/host/wiring.h"
#include "pc/machine.h"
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

/// After a start-up error the sysop must see why, whatever the console was.
/// The rows go out as glyphs, so that no byte on the screen acts on the terminal.
void ReportLocalScreen(pc::Screen& screen) {
  bool utf8 = Utf8Locale();
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    std::string text = host::Cp437ToDisplay(screen.RowTrimmed(row), utf8);
    if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  }
}

/// The faults the door met during the call (files it could not write), once
/// more after the end: the console that showed them is gone by now.
void ReportFaults(const std::vector<std::string>& faults) {
  if (faults.empty()) return;
  bool utf8 = Utf8Locale();
  for (const std::string& fault : faults)
    std::fprintf(stderr, "lorvo: %s\n", host::Cp437ToDisplay(fault, utf8).c_str());
}

/// The call has ended: from here a signal (a BBS's second SIGTERM, a hang-up
/// after the end) waits, blocked, and goes with the process, so that it can
/// neither cut the last steps short nor change the exit status.
void HoldEndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signo);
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

  int status = door.RunCall([&] { trivia.RunTrivia(); });
  HoldEndingSignals();
  machine.Shutdown();
  if (status == door::kOutOfMemoryStatus)
    std::fputs("lorvo: out of memory while the call was ending\n", stderr);
  else if (status != 0)
    ReportLocalScreen(machine.screen());
  else
    ReportFaults(door.faults());
  return status;
}
