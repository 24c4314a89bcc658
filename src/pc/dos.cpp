/*
 * Answers DOS interrupts by translating register values into calls on Cpu, Memory and DosFiles.
 * Install must run before a program's calls can reach Int21, which picks the service by AH and
 * reports failure through the carry flag with a code in AX. The disk transfer address set by one
 * call stays in dta_ for a later FindFirst to write to.
 */
#include "pc/dos.h"

#include "pc/program_end.h"

namespace pc {

namespace {
constexpr uint16_t kInvalidFunction = 1;
}

Dos::Dos(Cpu& cpu, Memory& memory, DosFiles& files) : cpu_(cpu), memory_(memory), files_(files) {}

void Dos::Install() {
  // The handlers capture this, so the Dos object must outlive their use by the Cpu.
  cpu_.WriteVector(0x21, cpu_.AddHandler("dos-int21", [this](Regs& r) { Int21(r); }));
  cpu_.WriteVector(0x20, cpu_.AddHandler("dos-int20", [this](Regs&) { Terminate(0); }));
  cpu_.WriteVector(0x2F, cpu_.AddHandler("dos-int2f", [](Regs& r) {
    if (r.ax == 0x1000) r.set_al(0xFF);  // SHARE is installed: the host locks files
  }));
}

// The exception unwinds through the interrupt handlers to whoever runs the program; as control
// never returns, the cases that call this need no break.
void Dos::Terminate(int status) { throw ProgramEnd{status}; }

void Dos::Int21(Regs& r) {
  r.carry = false;
  switch (r.ah()) {
    case 0x00:
      Terminate(0);
    case 0x1A:
      dta_ = FarPtr{r.ds, r.dx};
      return;
    case 0x25:
      cpu_.WriteVector(r.al(), FarPtr{r.ds, r.dx});
      return;
    case 0x30:
      r.ax = 0x0005;  // DOS 5.0
      return;
    case 0x35: {
      FarPtr v = cpu_.ReadVector(r.al());
      r.es = v.segment;
      r.bx = v.offset;
      return;
    }
    case 0x44:
      if (r.al() == 0x0B) {
        share_retries_ = r.dx;
        share_delay_ = r.cx;
        share_settings_.emplace_back(r.dx, r.cx);
        return;
      }
      // Other subfunctions of 44h end in the invalid-function error below.
      break;
    case 0x4B:
      // No child program can be loaded on this machine.
      r.ax = doserr::kFileNotFound;
      r.carry = true;
      return;
    case 0x4C:
      Terminate(r.al());
    case 0x4E:
      FindFirst(r);
      return;
    default:
      break;
  }
  r.ax = kInvalidFunction;
  r.carry = true;
}

void Dos::FindFirst(Regs& r) {
  std::string name = memory_.ReadAsciiz(FarPtr{r.ds, r.dx}.Linear());
  FoundEntry entry;
  int code = files_.FindFirst(name, static_cast<uint8_t>(r.cx & 0xFF), &entry);
  r.ax = static_cast<uint16_t>(code);
  r.carry = code != 0;
  // On failure the transfer area keeps its old contents.
  if (code != 0) return;
  // The find record: attribute at 15h, size at 1Ah, the 8.3 name at 1Eh.
  uint32_t at = dta_.Linear();
  memory_.Write8(at + 0x15, entry.attributes);
  memory_.Write32(at + 0x1A, entry.size);
  // Twelve characters hold a full 8.3 name; the loop writes 13 bytes, so a zero always follows,
  // and the record ends at 1Eh + 13 = 43 bytes.
  std::string short_name = entry.name.substr(0, 12);
  for (uint32_t i = 0; i < 13; ++i)
    memory_.Write8(at + 0x1E + i, i < short_name.size() ? static_cast<uint8_t>(short_name[i]) : 0);
}

}  // namespace pc
