// The call both output benchmarks set up: a caller at 115,200 bit/s on COM1,
// ANSI colour, ten hours of time, the port opened as start-up opens it.

#pragma once

#include "door/door.h"
#include "pc/clock.h"

namespace bench {

inline void StartRemoteCall(door::Door& door, pc::Clock& clock) {
  door::DoorContext& ctx = door.ctx();
  door.BuildEscapes();
  ctx.ConnectSpeed = 115200;
  ctx.ComPortName = "COM1:";
  ctx.ComPortNumber = 1;
  ctx.DataBits = 8;
  ctx.GraphicsMode = 1;
  ctx.LogoffMinute = static_cast<float>((clock.WholeSeconds() / 60 + 600) % 1440);
  door.OpenCommPort();
}

}  // namespace bench
