#include "pc/host/wiring.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/host/console.h"
#include "pc/host/signal_watch.h"
#include "pc/machine.h"

namespace host {

namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

/// LORVO_LOCAL: the sysop's console on the controlling terminal (`tty`), on
/// another terminal (a device path), or none at all (`none`). Unset, it is
/// `tty` when stdout is a terminal and no port uses stdio.
bool WireLocalConsole(pc::Machine& machine, Wiring& wiring) {
  std::string local = Setting("LORVO_LOCAL");
  bool given = !local.empty();
  if (!given) {
    bool stdio_line = Setting("LORVO_COM1") == "stdio" || Setting("LORVO_COM2") == "stdio";
    local = isatty(STDOUT_FILENO) && !stdio_line ? "tty" : "none";
  }
  if (local == "none") return true;

  Console::Settings settings;
  if (local == "tty") {
    settings.device = "/dev/tty";
  } else if (local.find('/') != std::string::npos) {
    settings.device = local;
  } else {
    wiring.error = "LORVO_LOCAL=" + local + " is not tty, none or a terminal device path";
    return false;
  }
  std::string error;
  std::unique_ptr<Console> console = Console::Open(machine, settings, error);
  if (!console) {
    std::string setting = "LORVO_LOCAL=" + local + (given ? "" : " (the default)");
    wiring.error = setting + ": " + error + "; LORVO_LOCAL=none runs the door without the console";
    return false;
  }
  wiring.parts.push_back(std::move(console));
  return true;
}

}  // namespace

std::unique_ptr<Wiring> WireMachine(pc::Machine& machine) {
  auto wiring = std::make_unique<Wiring>();
  auto signals = std::make_unique<SignalWatch>(machine);
  wiring->signals = signals.get();
  wiring->parts.push_back(std::move(signals));
  wiring->ok = WireLocalConsole(machine, *wiring);
  // On failure give the terminal back at once, so that the message is seen.
  if (!wiring->ok) wiring->parts.clear();
  for (auto& part : wiring->parts) machine.AddHostPart(*part);
  return wiring;
}

}  // namespace host
