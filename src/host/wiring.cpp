#include "host/wiring.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "host/console.h"
#include "host/fd_line.h"
#include "host/line_charset.h"
#include "host/listen_line.h"
#include "host/serial_device_line.h"
#include "host/signal_watch.h"
#include "pc/machine.h"

namespace host {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

[[nodiscard]] bool ParseFd(const std::string& digits, int& fd) {
  if (digits.empty() || digits.size() > 6) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  fd = std::atoi(digits.c_str());
  return true;
}

/// The settings of COM1 and COM2, by port.
constexpr const HostSetting* kPorts[] = {&kCom1, &kCom2};

/// Makes the line for one setting; nullptr with `error` set when it cannot.
[[nodiscard]] std::unique_ptr<LineEndpoint> MakeLine(const HostSetting& row, const std::string& value,
                                                     LineOptions options, Wiring& wiring, std::string& error) {
  std::string where = Assignment(row, value) + ": ";
  if (value == "stdio") return std::make_unique<FdLine>(STDIN_FILENO, STDOUT_FILENO, false, options);
  if (StartsWith(value, "fd:")) {
    std::string rest = value.substr(3);
    size_t comma = rest.find(',');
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
    if (std::stol(port) == 0) {
      error = where + "listen: wants a port from 1 to 65535 (port 0 is one the system picks, which no caller can know)";
      return nullptr;
    }
    // A signal that ends the call or hangs up ends the wait for a caller; a resize does not.
    SignalWatch* signals = wiring.signals;
    auto line = ListenLine::Listen(address, port, options, signals ? signals->wake_fd() : -1, error);
    if (!line) error = where + error;
    if (line && signals) line->EndWaitWhen([signals] { return signals->DrainEndsCall(); });
    return line;
  }
  if (StartsWith(value, "/")) {
    auto line = SerialDeviceLine::Open(value, options, error);
    if (!line) error = where + error;
    return line;
  }
  error = where + "not a line setting (use " + kCom1.values + ")";
  return nullptr;
}

/// The host descriptors of the lines wired so far.
std::vector<int> LineDescriptors(const Wiring& wiring) {
  std::vector<int> fds;
  for (const auto& part : wiring.parts) {
    if (const auto* line = dynamic_cast<const FdLine*>(part.get())) {
      fds.push_back(line->read_fd());
      if (line->write_fd() != line->read_fd()) fds.push_back(line->write_fd());
    }
  }
  return fds;
}

/// True when the terminal device `device` is the terminal on `fd`. /dev/tty
/// stands for the controlling terminal, which only the descriptor can tell.
bool SameTerminal(const std::string& device, int fd) {
  struct stat line {}, named {};
  if (fd < 0 || !isatty(fd) || fstat(fd, &line) != 0 || stat(device.c_str(), &named) != 0) return false;
  if (!S_ISCHR(named.st_mode)) return false;
  if (named.st_rdev == makedev(5, 0)) return tcgetsid(fd) != -1;
  return named.st_rdev == line.st_rdev;
}

/// True when `fd` and `other` are the same open file (one socket, pipe or terminal).
bool SameFile(int fd, int other) {
  struct stat a {}, b {};
  if (fstat(fd, &a) != 0 || fstat(other, &b) != 0) return false;
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsCallersTerminal(const Wiring& wiring, const std::string& device) {
  for (int fd : LineDescriptors(wiring))
    if (SameTerminal(device, fd)) return true;
  return false;
}

/// --local: the sysop's console on the controlling terminal (`tty`), on
/// another terminal (a device path), or none at all (`none`). Unset, it is
/// `tty` when stdout is a terminal that no line uses. The console never
/// shares a terminal with the caller's line. The console is checked here and
/// opened only once the door has started.
[[nodiscard]] bool CheckLocalConsole(Wiring& wiring, const Setting& setting) {
  std::string local = ValueOf(setting, kLocal);
  bool given = !local.empty();
  if (!given) {
    bool free_terminal = isatty(STDOUT_FILENO) && !CallerOnStdio(setting) && !IsCallersTerminal(wiring, "/dev/tty");
    local = free_terminal ? "tty" : "none";
  }
  if (local == "none") return true;

  Console::Settings settings;
  if (local == "tty") {
    settings.device = "/dev/tty";
  } else if (local.find('/') != std::string::npos) {
    settings.device = local;
  } else {
    wiring.error = Assignment(kLocal, local) + " is not " + kLocal.values;
    return false;
  }
  std::string setting_text = Assignment(kLocal, local) + (given ? "" : " (the default)");
  std::string error;
  if (IsCallersTerminal(wiring, settings.device)) error = "that terminal is the caller's line";
  if (!error.empty() || !Console::Check(settings, error)) {
    wiring.error =
        setting_text + ": " + error + "; " + Assignment(kLocal, "none") + " runs the door without the console";
    return false;
  }
  wiring.console_settings = settings;
  return true;
}

/// --trace: the sysop's trace, opened before anything else is wired.
[[nodiscard]] bool OpenTrace(Wiring& wiring, const Setting& setting) {
  std::string path = ValueOf(setting, kTrace);
  if (path.empty()) return true;
  std::string error;
  wiring.trace = Trace::Open(path, error);
  if (wiring.trace) return true;
  wiring.ok = false;
  wiring.error = Assignment(kTrace, path) + ": " + error;
  return false;
}

/// What an open descriptor is, as a caller's line goes: the kinds a line
/// can be, or what else it is ("a regular file").
struct HandleLook {
  bool stream_socket = false;  ///< a connected stream socket
  bool raw_line = false;       ///< a terminal (a tty or a pty) or a pipe
  std::string what;
};

HandleLook LookAt(int fd, const struct stat& st) {
  if (S_ISSOCK(st.st_mode)) {
    int type = 0, listening = 0;
    socklen_t size = sizeof type;
    getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size);
    size = sizeof listening;
    getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size);
    sockaddr_storage peer{};
    socklen_t peer_size = sizeof peer;
    if (type != SOCK_STREAM)
      return {false, false, type == SOCK_DGRAM ? "a datagram socket" : "a socket of another kind than a stream"};
    if (listening) return {false, false, "a listening socket"};
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0)
      return {false, false, "an unconnected socket"};
    return {true, false, "a connected stream socket"};
  }
  if (isatty(fd)) return {false, true, "a terminal"};
  if (S_ISFIFO(st.st_mode)) return {false, true, "a pipe"};
  if (S_ISREG(st.st_mode)) return {false, false, "a regular file"};
  if (S_ISDIR(st.st_mode)) return {false, false, "a directory"};
  return {false, false, "a device that is not a terminal"};
}

/// The line the DOOR32.SYS handle gives; empty, with `refusal` set, when
/// what is open there cannot be the caller's line for its comm type.
std::string HandleLine(const DropFacts& drop, std::string& refusal) {
  // 0, 1 and 2 are stdio's own: a board writes 0 (or -1) for no handle.
  struct stat st {};
  if (drop.handle <= STDERR_FILENO || fstat(drop.handle, &st) != 0) return "stdio";
  const HandleLook look = LookAt(drop.handle, st);
  const bool telnet = drop.comm_type == 2;
  const std::string fd = "fd:" + std::to_string(drop.handle);
  if (look.stream_socket) return telnet ? fd + ",telnet" : fd;
  if (look.raw_line && !telnet) return fd;
  const std::string wanted = telnet ? "a connected stream socket" : "a terminal, a pipe or a connected stream socket";
  refusal = "Drop file ( " + drop.drop_file + " ) line " + std::to_string(drop.handle_line) + ": handle " +
            std::to_string(drop.handle) + " is " + look.what + ", not a caller's line: comm type " +
            std::to_string(drop.comm_type) + " (line " + std::to_string(drop.comm_type_line) + ") takes only " + wanted;
  return {};
}

/// A host setting that wins over an open descriptor the drop file hands over, told; empty for none.
std::string Overridden(const std::string& com1, const std::string& com2, const DropFacts& drop) {
  if (drop.comm_type <= 0 || drop.handle <= STDERR_FILENO || fcntl(drop.handle, F_GETFD) < 0) return {};
  return (com1.empty() ? Assignment(kCom2, com2) : Assignment(kCom1, com1)) + " is the caller's line, not handle " +
         std::to_string(drop.handle) + " that drop file ( " + drop.drop_file +
         " ) hands over: a host setting wins over the drop file";
}

}  // namespace

bool WireLines(pc::Machine& machine, Wiring& wiring, const Setting& setting) {
  std::string charset_text = ValueOf(setting, kCharset);
  std::optional<Charset> charset = ParseCharset(charset_text);
  if (!charset) {
    wiring.ok = false;
    wiring.error = Assignment(kCharset, charset_text) + ": use " + kCharset.values;
    return false;
  }
  const std::string values[2] = {ValueOf(setting, kCom1), ValueOf(setting, kCom2)};
  if (values[0].empty() && values[1].empty()) return true;
  if (values[0] == "stdio" && values[1] == "stdio") {
    wiring.ok = false;
    wiring.error = Assignment(kCom2, "stdio") + ": stdin and stdout are already " + kCom1.variable + "'s line";
    return false;
  }

  // A write to a closed pipe or socket is a hang-up, not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);

  for (int port = 1; port <= 2; ++port) {
    const std::string& value = values[port - 1];
    if (value.empty()) continue;
    std::string error;
    std::unique_ptr<LineEndpoint> line =
        MakeLine(*kPorts[port - 1], value, LineOptions{false, *charset}, wiring, error);
    if (!line) {
      wiring.ok = false;
      wiring.error = error;
      return false;
    }
    machine.InstallUart(port, *line);
    line->TraceTo(wiring.trace.get(), "COM" + std::to_string(port));
    // SIGHUP is the BBS saying the caller has gone.
    if (wiring.signals) wiring.signals->OnHangup([l = line.get()] { l->HangUp(); });
    wiring.parts.push_back(std::move(line));
  }
  return true;
}

bool CallerOnStdio(const Setting& setting) {
  for (const HostSetting* port : kPorts)
    if (ValueOf(setting, *port) == "stdio") return true;
  return false;
}

bool CallerSeesStderr(const Setting& setting, const Wiring* wiring) {
  if (CallerOnStdio(setting)) return true;
  if (!wiring) return false;
  for (int fd : LineDescriptors(*wiring))
    if (SameFile(fd, STDERR_FILENO)) return true;
  return false;
}

LineDefaults WithLineDefaults(Setting setting, const DropFacts& drop) {
  const std::string com1 = ValueOf(setting, kCom1), com2 = ValueOf(setting, kCom2);
  if (!com1.empty() || !com2.empty()) return {std::move(setting), {}, Overridden(com1, com2, drop)};
  if (drop.port != 1 && drop.port != 2) return {std::move(setting), {}, {}};
  std::string refusal;
  const std::string line = drop.comm_type > 0 ? HandleLine(drop, refusal) : "stdio";
  if (!refusal.empty()) return {std::move(setting), refusal, {}};
  const std::string name = kPorts[drop.port - 1]->variable;
  return {[setting = std::move(setting), name, line](const char* asked) -> const char* {
            return asked == name ? line.c_str() : setting(asked);
          },
          {},
          {}};
}

std::unique_ptr<Wiring> WireMachine(pc::Machine& machine, const Setting& setting) {
  auto wiring = std::make_unique<Wiring>();
  if (!OpenTrace(*wiring, setting)) return wiring;
  std::unique_ptr<SignalWatch> signals = SignalWatch::Watch(machine, wiring->error);
  if (!signals) {
    wiring->ok = false;
    return wiring;
  }
  wiring->signals = signals.get();
  wiring->parts.push_back(std::move(signals));
  wiring->ok = WireLines(machine, *wiring, setting) && CheckLocalConsole(*wiring, setting);
  if (!wiring->ok) {
    wiring->parts.clear();
    wiring->signals = nullptr;
    return wiring;
  }
  for (auto& part : wiring->parts) machine.AddHostPart(*part);
  return wiring;
}

bool OpenConsole(pc::Machine& machine, Wiring& wiring) {
  if (!wiring.console_settings) return true;
  std::string error;
  std::unique_ptr<Console> console = Console::Open(machine, *wiring.console_settings, error);
  if (!console) {
    wiring.error = "the console on " + wiring.console_settings->device + ": " + error;
    return false;
  }
  console->TraceTo(wiring.trace.get());
  // ^C at the console ends the call as SIGINT does.
  if (SignalWatch* signals = wiring.signals) console->OnInterrupt([signals] { signals->RequestEnd("^C at the console"); });
  wiring.console = console.get();
  machine.AddHostPart(*console);
  wiring.parts.push_back(std::move(console));
  return true;
}

}  // namespace host
