/*
 * Keeps the tick count, midnight flag and COM addresses in the machine's memory, updated by a
 * handler that Install puts in the vector table.
 */
#include "pc/bios.h"

#include "pc/clock.h"
#include "pc/pic.h"

namespace pc {

Bios::Bios(Cpu& cpu, Memory& memory) : cpu_(cpu), memory_(memory) {}

void Bios::Install() {
  cpu_.WriteVector(0x08, cpu_.AddHandler("bios-timer", [this](Regs& r) { TimerInterrupt(r); }));
  cpu_.WriteVector(0x1C, cpu_.AddHandler("bios-iret", [](Regs&) {}));
}

void Bios::SetComAddress(int port, uint16_t base) {
  // Ports count from 1, so port 2 lands at 0x402.
  memory_.Write16(kComAddresses + 2 * static_cast<uint32_t>(port - 1), base);
}

uint16_t Bios::ComAddress(int port) const {
  return memory_.Read16(kComAddresses + 2 * static_cast<uint32_t>(port - 1));
}

void Bios::TimerInterrupt(Regs&) {
  ++ticks_delivered_;
  uint32_t count = memory_.Read32(kTickCount) + 1;
  // A count of 0x1800AF wraps to 0 here.
  if (count >= kTicksPerDay) {
    count = 0;
    memory_.Write8(kMidnightFlag, 1);
  }
  memory_.Write32(kTickCount, count);
  Regs user;
  cpu_.Int(0x1C, user);
  // Acknowledged last, so the 1Ch handler finishes before the next tick is let in.
  cpu_.Out(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

}  // namespace pc
