#pragma once
// Wires a machine to the real host from its settings (host/settings.h: the
// command line, then the environment), as a PC is cabled: --local chooses the
// sysop's console, --com1 and --com2 the lines, --trace the trace. With
// neither line set, the drop file's facts give the defaults: a caller on a
// port is on stdio, or on the descriptor DOOR32.SYS names.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/settings.h"
#include "host/trace.h"
#include "pc/host_part.h"

namespace pc {
class Machine;
}

namespace host {

class SignalWatch;

/// Everything the wiring made; kept alive for the run, released at the end.
class Wiring {
 public:
  virtual ~Wiring() = default;
  /// False, with a message, when a setting could not be honoured.
  bool ok = true;
  std::string error;
  /// The sysop's trace, or null; it outlives the parts that write to it.
  std::unique_ptr<Trace> trace;
  /// The host parts, owned here, attached to the machine.
  std::vector<std::unique_ptr<pc::HostPart>> parts;
  /// The watch on SIGTERM, SIGINT, SIGQUIT and SIGHUP (one of the parts).
  SignalWatch* signals = nullptr;
  /// The console the settings ask for, checked but not yet open; none for no console.
  std::optional<Console::Settings> console_settings;
  /// The sysop's console once it is open (one of the parts), or null.
  Console* console = nullptr;
};

/// True when the settings (the defaults included) put a caller on stdio.
bool CallerOnStdio(const Setting& setting);
/// True when the caller may see what goes to stderr: his line is stdio, or
/// stderr is the same file as one of the wired lines (inetd hands a socket
/// over as all three). `wiring` is null when nothing was wired.
bool CallerSeesStderr(const Setting& setting, const Wiring* wiring);

/// What the drop file says of the caller's line, for the defaults.
struct DropFacts {
  /// 1 or 2: a caller on that port; 0: local use.
  int port = 0;
  /// DOOR32.SYS: 1 serial, 2 telnet (0 local); -1 for the other kinds.
  int comm_type = -1;
  /// DOOR32.SYS: the descriptor the board handed over; -1 for none.
  int handle = -1;
  /// For messages: the drop file as given, and the lines of its comm type and handle.
  std::string drop_file;
  int comm_type_line = 0;
  int handle_line = 0;
};

/// The settings with the lines' defaults, and what the sysop must hear of them.
struct LineDefaults {
  Setting setting;
  /// Why the descriptor the drop file hands over cannot be the caller's line
  /// (a regular file, a listening socket, a pipe for comm type 2): the door
  /// must not start, nor write anything to it. Empty when it can.
  std::string refusal;
  /// A host setting that wins over an open descriptor the drop file hands
  /// over, told for the sysop's log; empty when none does.
  std::string overridden;
};

/// The settings with the lines' defaults: when neither line is set, the port
/// the drop file puts a caller on gets `stdio`, or for DOOR32.SYS the handle
/// it names when that is an open descriptor: `fd:N,telnet` for comm type 2,
/// which takes only a connected stream socket; `fd:N` for comm type 1, which
/// takes a terminal, a pipe or a connected stream socket. Anything else
/// open there is refused.
LineDefaults WithLineDefaults(Setting setting, const DropFacts& drop);

/// Opens the trace, attaches the signal watch and the lines to the machine
/// and checks the console the settings ask for, without taking its terminal yet.
[[nodiscard]] std::unique_ptr<Wiring> WireMachine(pc::Machine& machine, const Setting& setting = Environment);

/// Takes the checked console's terminal and attaches it; false, with
/// wiring.error set, when it cannot be opened after all.
[[nodiscard]] bool OpenConsole(pc::Machine& machine, Wiring& wiring);

/// The caller lines, from --com1, --com2 and --charset. Each wired
/// port gets a UART and its BIOS data area address; an unwired one keeps 0.
/// False, with wiring.error set, on an invalid setting.
[[nodiscard]] bool WireLines(pc::Machine& machine, Wiring& wiring, const Setting& setting);

}  // namespace host
