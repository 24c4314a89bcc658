// lorvo: the Lorvo Trivia door. Started by the BBS as
//   lorvo [options] DOORCONF.CFG [TYPE]
// in the directory that holds the game's files.
//
// Before anything takes a terminal: the options are read, the drop file's
// facts give the lines' defaults, the lines are wired and the console is
// checked. The console takes its terminal only once the door has started, so
// a refused start leaves the terminal as it was. Everything meant for the
// sysop goes through one SysopLog, which keeps it off the caller's line.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "daily/daily_game.h"
#include "daily/settings.h"
#include "door/bbs_type.h"
#include "league/league_door.h"
#include "door/door.h"
#include "door/drop_line.h"
#include "door/number_text.h"
#include "game/trivia.h"
#include "host/command_line.h"
#include "host/console.h"
#include "host/host_waiter.h"
#include "host/signal_watch.h"
#include "host/sysop_log.h"
#include "host/utf8_locale.h"
#include "host/wiring.h"
#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "serial/driver.h"

namespace {

std::string CurrentDirectory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

/// The local screen's rows that hold anything, as glyphs, so that no byte on
/// the screen acts on the terminal.
std::vector<std::string> ScreenRows(const pc::Screen& screen, bool utf8) {
  std::vector<std::string> rows;
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    std::string text = pc::Cp437ToDisplay(screen.RowTrimmed(row), utf8);
    if (!text.empty()) rows.push_back(text);
  }
  return rows;
}

/// After a start-up error the sysop must see why, whatever the console was.
void ReportLocalScreen(host::SysopLog& log, const pc::Screen& screen, bool utf8) {
  for (const std::string& row : ScreenRows(screen, utf8)) log.Write(row);
}

/// At the end of a call on a console whose terminal wiped its screen (an
/// alternate screen), the last screen again on that terminal: as many of its
/// last rows as leave `room_after` lines below them on the terminal's
/// `terminal_rows`, so that the closing lines stay in sight.
void RepaintWipedScreen(const pc::Screen& screen, std::FILE* terminal, bool utf8, int terminal_rows,
                        size_t room_after) {
  std::vector<std::string> rows = ScreenRows(screen, utf8);
  size_t fit = static_cast<size_t>(std::max(terminal_rows, 1));
  fit = fit > room_after ? fit - room_after : 1;
  for (size_t i = rows.size() > fit ? rows.size() - fit : 0; i < rows.size(); ++i)
    std::fprintf(terminal, "%s\n", rows[i].c_str());
  std::fflush(terminal);
}

/// The faults the door met during the call (files it could not write), once
/// more after the end: the console that showed them is gone by now.
void ReportFaults(host::SysopLog& log, const std::vector<std::string>& faults, bool utf8) {
  for (const std::string& fault : faults) log.Write(pc::Cp437ToDisplay(fault, utf8));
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
    case door::EndReason::kConsoleHungUp: return "console hung up";
    case door::EndReason::kOutOfMemory: return "out of memory";
    case door::EndReason::kNone: break;
  }
  return {};
}

/// One line for the board's log on how the call ended, such as
///   lorvo: node 1, JOHN SMITH, 23 minutes left: carrier lost
/// `end_cause` names what asked for an orderly end from outside, if anything did.
void ReportCallEnd(host::SysopLog& log, door::Door& door, const std::string& end_cause, bool utf8) {
  if (door.EndedBy == door::EndReason::kNone) return;
  std::string name = pc::Cp437ToDisplay(door.ctx().CallerName, utf8);
  float minutes = door.MinutesLeftAtEnd;
  log.WriteCallEnd(name + ", " + door::NumberDigits(minutes) + (minutes == 1 ? " minute" : " minutes") +
                   " left: " + EndingText(door.EndedBy, end_cause));
}

/// Synchronet logs each line of a door's stderr as "lorvo: text" itself.
bool BoardNamesProgram() { return host::Environment("SBBSCTRL") != nullptr && !isatty(STDERR_FILENO); }

/// The settings the door's command line takes: the host's and the daily challenge's.
std::vector<const pc::HostSetting*> DoorSettings() {
  std::vector<const pc::HostSetting*> rows(std::begin(host::kHostSettings), std::end(host::kHostSettings));
  rows.insert(rows.end(), std::begin(daily::kDailySettings), std::end(daily::kDailySettings));
  rows.push_back(&league::kLeagueSetting);
  return rows;
}

/// The daily challenge's settings, its key read from the key file; the fault, or empty.
/// The key is never written anywhere.
std::string ReadDailySettingsAndKey(const host::Setting& settings, daily::DailySettings& daily_settings) {
  std::string fault = daily::ReadDailySettings(settings, daily_settings);
  if (!fault.empty() || daily_settings.key_file.empty()) return fault;
  const std::string& path = daily_settings.key_file;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  std::string bytes(4096, '\0');
  ssize_t got = fd < 0 ? -1 : read(fd, bytes.data(), bytes.size());
  if (fd >= 0) close(fd);
  if (got < 0)
    return pc::LongForm(daily::kDailyKeyFile.option) + " (" + daily::kDailyKeyFile.variable + ") " + path +
           ": cannot be read";
  bytes.resize(static_cast<size_t>(got));
  daily_settings.key = daily::KeyFromFile(bytes);
  return {};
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

/// The help: the settings of both tables, the drop-file kinds and type keys from the door's BBS-type table.
std::string Usage() {
  std::vector<host::HelpRow> keys;
  for (const door::BbsType& type : door::BbsTypes())
    if (type.command_key) keys.push_back({type.key, type.help});
  return host::UsageText(DoorSettings(), door::KnownDropFileNames(), keys);
}

}  // namespace

int main(int argc, char** argv) {
  host::CommandLine command_line =
      host::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), DoorSettings());
  if (command_line.help || command_line.version) {
    std::fputs((command_line.help ? Usage() : host::VersionText()).c_str(), stdout);
    return 0;
  }

  pc::HostClock clock;
  host::HostWaiter waiter(clock);
  pc::Machine machine(clock, waiter, CurrentDirectory());
  door::DropLine drop = door::PeekDropLine(machine.files(), command_line.Tail(), command_line.drop_file);
  host::LineDefaults defaults = host::WithLineDefaults(
      host::SettingsFrom(command_line, host::Environment),
      {drop.port, drop.comm_type, drop.handle, drop.drop_file, drop.comm_type_line, drop.handle_line});
  const host::Setting& settings = defaults.setting;
  // Each step runs only while the ones before it found nothing to refuse.
  std::string refusal = command_line.error.empty() ? defaults.refusal : command_line.error;
  daily::DailySettings daily_settings;
  const bool daily = daily::DailyAsked(settings);
  if (daily && refusal.empty()) refusal = ReadDailySettingsAndKey(settings, daily_settings);
  const std::string league_name = host::ValueOf(settings, league::kLeagueSetting);
  std::unique_ptr<league::LeaguePartner> league;
  door::Door* reporting = nullptr;  // the door, once it is made, hears of the league's faults
  if (!league_name.empty() && refusal.empty()) {
    league = std::make_unique<league::LeaguePartner>(machine.files(), league_name, clock, [&reporting](const std::string& fault) {
      if (reporting) reporting->ReportFault(fault);
    });
    std::string fault = daily ? league->Check() : "it goes with --daily";
    if (!fault.empty()) refusal = host::Assignment(league::kLeagueSetting, league_name) + ": " + fault;
  }
  std::unique_ptr<host::Wiring> wiring;
  if (refusal.empty()) wiring = host::WireMachine(machine, settings);
  if (refusal.empty() && !wiring->ok) refusal = wiring->error;
  host::SysopLog::Places places;
  places.log_file = host::ValueOf(settings, host::kLog);
  places.caller_sees_stderr = host::CallerSeesStderr(settings, wiring.get());
  places.board_names_program = BoardNamesProgram();
  // A refused wiring gives its descriptors back first: the log may need one
  // (a wiring that ran out of them).
  if (!refusal.empty()) wiring.reset();
  host::SysopLog log(places);
  log.SetNode(drop.node);
  if (!defaults.overridden.empty()) log.Write(defaults.overridden);
  if (!refusal.empty()) {
    log.Write(refusal);
    return 2;
  }

  serial::Driver driver(machine);
  door::Door door(machine, driver, command_line.Tail());
  if (!command_line.drop_file.empty()) door.GiveDropFilePath(command_line.drop_file);
  door.SetScreenReader(host::IsOn(settings, host::kScreenReader));
  bool console_failed = false;
  door.OnStarted([&] {
    if (host::OpenConsole(machine, *wiring)) return;
    console_failed = true;
    machine.Terminate(2);
  });
  game::Trivia trivia(door);
  daily::DailyGame daily_game(door, daily_settings);
  reporting = &door;
  if (league) daily_game.PlayFor(*league);

  int status = door.RunCall([&] {
    if (daily) daily_game.Run();
    trivia.RunTrivia();
  });
  HoldEndingSignals();
  machine.Shutdown();
  // The console has put the locale back by now: stderr's character set is the environment's.
  bool utf8 = host::Utf8Locale();
  if (door.ctx().NodeNumber > 0) log.SetNode(static_cast<int>(door.ctx().NodeNumber));
  // A start that failed gives the lines' descriptors back before the log
  // opens: it may have failed for want of them.
  if (console_failed) {
    const std::string error = wiring->error;
    wiring.reset();
    log.Write(error);
    return status;
  }
  if (status == door::kOutOfMemoryStatus) {
    log.Write("out of memory while the call was ending");
    return status;
  }
  if (status != 0) {
    wiring.reset();
    ReportLocalScreen(log, machine.screen(), utf8);
    return status;
  }
  // Without a console stderr may be the board's log: the one line says enough there.
  // Below the rows: the faults, the end-of-call line and the shell's prompt.
  if (std::FILE* terminal = wiring->console ? wiring->console->WipedTerminal() : nullptr)
    RepaintWipedScreen(machine.screen(), terminal, wiring->console->utf8(), wiring->console->rows(),
                       door.faults().size() + 2);
  ReportFaults(log, door.faults(), utf8);
  if (wiring->trace && !wiring->trace->error().empty()) log.Write(wiring->trace->error());
  ReportCallEnd(log, door, wiring->signals ? wiring->signals->end_cause() : std::string(), utf8);
  return status;
}
