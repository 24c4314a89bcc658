#pragma once
// Wires a machine to the real host from the environment, as a PC is cabled:
// LORVO_LOCAL chooses the sysop's console, LORVO_COM1 and LORVO_COM2 the lines.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/host_part.h"

namespace pc {
class Machine;
}

namespace host {

class Console;
class SignalWatch;

/// Everything the wiring made; kept alive for the run, released at the end.
class Wiring {
 public:
  virtual ~Wiring() = default;
  /// False, with a message, when a setting could not be honoured.
  bool ok = true;
  std::string error;
  /// True when a line took the program's stdin and stdout.
  bool stdio_line = false;
  /// The host parts, owned here, attached to the machine.
  std::vector<std::unique_ptr<pc::HostPart>> parts;
  /// The watch on SIGTERM, SIGINT, SIGQUIT and SIGHUP (one of the parts).
  SignalWatch* signals = nullptr;
  /// The sysop's console (one of the parts), or null when there is none.
  Console* console = nullptr;
};

/// Reads the settings and attaches the host parts to the machine.
std::unique_ptr<Wiring> WireMachine(pc::Machine& machine);

/// A getter of environment settings (nullptr when unset), so tests can wire
/// from a table of their own.
using Setting = std::function<const char*(const char* name)>;

/// The caller lines: LORVO_COM1, LORVO_COM2 and LORVO_CHARSET. Each wired
/// port gets a UART and its BIOS data area address; an unwired one keeps 0.
/// False, with wiring.error set, on an invalid setting.
bool WireLines(pc::Machine& machine, Wiring& wiring, const Setting& setting);

}  // namespace host
