#include "pc/host/wiring.h"

#include "pc/machine.h"

namespace host {

std::unique_ptr<Wiring> WireMachine(pc::Machine& machine) {
  auto wiring = std::make_unique<Wiring>();
  for (auto& part : wiring->parts) machine.AddHostPart(*part);
  return wiring;
}

}  // namespace host
