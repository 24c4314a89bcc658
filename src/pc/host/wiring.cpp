#include "pc/host/wiring.h"

#include "pc/host/signal_watch.h"
#include "pc/machine.h"

namespace host {

std::unique_ptr<Wiring> WireMachine(pc::Machine& machine) {
  auto wiring = std::make_unique<Wiring>();
  auto signals = std::make_unique<SignalWatch>(machine);
  wiring->signals = signals.get();
  wiring->parts.push_back(std::move(signals));
  for (auto& part : wiring->parts) machine.AddHostPart(*part);
  return wiring;
}

}  // namespace host
