/*
 * Turns settings into host parts and cables them to the machine. WireMachine makes the signal
 * watch first, since listening lines take its wake descriptor, then runs WireLines for the ports
 * and WireLocalConsole for the console. The parts are owned by wiring.parts, and AddHostPart gives
 * the machine plain references once every step has succeeded, so the Wiring must live as long as
 * the machine uses them. A failing step leaves its text in wiring.error and ends the sequence with
 * wiring.ok false.
 */
#include "pc/host/wiring.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "pc/host/console.h"
#include "pc/host/fd_line.h"
#include "pc/host/line_charset.h"
#include "pc/host/listen_line.h"
#include "pc/host/serial_device_line.h"
#include "pc/host/signal_watch.h"
#include "pc/machine.h"

namespace host {

namespace {

const char* Environment(const char* name) { return std::getenv(name); }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Six digits at most, so atoi cannot overflow an int; an empty string, a sign or a space is
// refused and fd is left alone.
bool ParseFd(const std::string& digits, int& fd) {
  if (digits.empty() || digits.size() > 6) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  fd = std::atoi(digits.c_str());
  return true;
}

constexpr const char* kLineForms = "stdio, fd:N, fd:N,telnet, listen:[ADDR:]PORT or a device path";

/// Makes the line for one setting; nullptr with `error` set when it cannot.
std::unique_ptr<LineEndpoint> MakeLine(const std::string& name, const std::string& value, LineOptions options,
                                       Wiring& wiring, std::string& error) {
  std::string where = name + "=" + value + ": ";
  if (value == "stdio") {
    wiring.stdio_line = true;
    return std::make_unique<FdLine>(STDIN_FILENO, STDOUT_FILENO, false, options);
  }
  if (StartsWith(value, "fd:")) {
    std::string rest = value.substr(3);
    size_t comma = rest.find(',');
    // For "5,telnet" the comma is at 1 and digits is "5"; with no comma, npos takes the whole
    // rest.
    std::string digits = rest.substr(0, comma);
    if (comma != std::string::npos) {
      if (rest.substr(comma + 1) != "telnet") {
        error = where + "the only option after fd:N is telnet";
        return nullptr;
      }
      options.telnet = true;
    }
    int fd = -1;
    if (!ParseFd(digits, fd)) {
      error = where + "fd: wants a descriptor number";
      return nullptr;
    }
    // F_GETFD fails for a number with no open descriptor behind it, so a bad setting is reported
    // now and not at the first read.
    if (fcntl(fd, F_GETFD) < 0) {
      error = where + "descriptor " + digits + " is not open";
      return nullptr;
    }
    return std::make_unique<FdLine>(fd, fd, false, options);
  }
  if (StartsWith(value, "listen:")) {
    std::string address, port;
    if (!SplitListenAddress(value.substr(7), address, port)) {
      error = where + "listen: wants [ADDR:]PORT";
      return nullptr;
    }
    // A signal ends the wait for a caller.
    int wake_fd = wiring.signals ? wiring.signals->wake_fd() : -1;
    auto line = std::make_unique<ListenLine>(address, port, options, wake_fd, error);
    // The constructor reports failure through error, which must come in empty; the half-made line
    // is destroyed on return.
    if (!error.empty()) {
      error = where + error;
      return nullptr;
    }
    return line;
  }
  if (StartsWith(value, "/")) {
    auto line = std::make_unique<SerialDeviceLine>(value, options, error);
    if (!error.empty()) {
      error = where + error;
      return nullptr;
    }
    return line;
  }
  error = where + "not a line setting (use " + kLineForms + ")";
  return nullptr;
}

std::string EnvSetting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

/// LORVO_LOCAL: the sysop's console on the controlling terminal (`tty`), on
/// another terminal (a device path), or none at all (`none`). Unset, it is
/// `tty` when stdout is a terminal and no port uses stdio.
bool WireLocalConsole(pc::Machine& machine, Wiring& wiring) {
  std::string local = EnvSetting("LORVO_LOCAL");
  bool given = !local.empty();
  if (!given) {
    // A stdio port already uses the terminal on stdout, so by default the console then stays off.
    // An explicit LORVO_LOCAL skips this test.
    bool stdio_line = EnvSetting("LORVO_COM1") == "stdio" || EnvSetting("LORVO_COM2") == "stdio";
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
    // wiring.ok is not touched here; WireMachine sets it from the return value.
    return false;
  }
  std::string error;
  std::unique_ptr<Console> console = Console::Open(machine, settings, error);
  if (!console) {
    std::string setting = "LORVO_LOCAL=" + local + (given ? "" : " (the default)");
    wiring.error = setting + ": " + error + "; LORVO_LOCAL=none runs the door without the console";
    return false;
  }
  // ^C at the console ends the call as SIGINT does.
  if (SignalWatch* signals = wiring.signals) console->OnInterrupt([signals] { signals->RequestEnd("^C at the console"); });
  wiring.console = console.get();
  wiring.parts.push_back(std::move(console));
  return true;
}

}  // namespace

bool WireLines(pc::Machine& machine, Wiring& wiring, const Setting& setting) {
  // The charset is checked before the ports, so a bad value fails even when no port is wired.
  const char* charset_text = setting("LORVO_CHARSET");
  std::optional<Charset> charset = ParseCharset(charset_text ? charset_text : "");
  if (!charset) {
    wiring.ok = false;
    wiring.error = std::string("LORVO_CHARSET=") + charset_text + ": use cp437 or utf8";
    return false;
  }
  const char* settings[2] = {setting("LORVO_COM1"), setting("LORVO_COM2")};
  // Unset and empty both count as not wired; with neither port set, SIGPIPE keeps its handling.
  if (!(settings[0] && *settings[0]) && !(settings[1] && *settings[1])) return true;
  // Both ports are compared before either line is made, since MakeLine sees one port at a time.
  if (settings[0] && settings[1] && std::string(settings[0]) == "stdio" && std::string(settings[1]) == "stdio") {
    wiring.ok = false;
    wiring.error = "LORVO_COM2=stdio: stdin and stdout are already LORVO_COM1's line";
    return false;
  }

  // A write to a closed pipe or socket is a hang-up, not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);

  for (int port = 1; port <= 2; ++port) {
    const char* value = settings[port - 1];
    if (!value || !*value) continue;
    std::string error;
    std::string name = "LORVO_COM" + std::to_string(port);
    std::unique_ptr<LineEndpoint> line = MakeLine(name, value, LineOptions{false, *charset}, wiring, error);
    if (!line) {
      wiring.ok = false;
      wiring.error = error;
      return false;
    }
    // Reached only for a line that was made, so a refused setting leaves its port's BIOS address
    // at 0.
    machine.InstallUart(port, *line);
    // SIGHUP is the BBS saying the caller has gone.
    if (wiring.signals) wiring.signals->OnHangup([l = line.get()] { l->HangUp(); });
    // Moving the unique_ptr leaves the line itself where it is, so the UART's reference and the
    // hang-up handler's pointer still hold.
    wiring.parts.push_back(std::move(line));
  }
  return true;
}

std::unique_ptr<Wiring> WireMachine(pc::Machine& machine) {
  auto wiring = std::make_unique<Wiring>();
  auto signals = std::make_unique<SignalWatch>(machine);
  wiring->signals = signals.get();
  wiring->parts.push_back(std::move(signals));
  if (!WireLines(machine, *wiring, Environment)) return wiring;
  wiring->ok = WireLocalConsole(machine, *wiring);
  // On failure give the terminal back at once, so that the message is seen.
  if (!wiring->ok) {
    // Clearing parts destroys the watch and the console, so the two plain pointers to them are
    // reset as well.
    wiring->parts.clear();
    wiring->signals = nullptr;
    wiring->console = nullptr;
  }
  // The order is watch, COM1, COM2, console, as far as each was made, and Idle pumps them in that
  // order; after a failed console the list is empty.
  for (auto& part : wiring->parts) machine.AddHostPart(*part);
  return wiring;
}

}  // namespace host
