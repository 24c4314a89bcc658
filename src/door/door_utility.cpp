// The utility dispatcher and its file test, over DOS's find-first.

#include "door/door.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace door {

namespace {
/// Where the door keeps the find-first name and the disk transfer area.
constexpr uint16_t kDataSegment = 0x1000;
constexpr uint16_t kDtaOffset = 0x0000;
constexpr uint16_t kNameOffset = 0x0100;
/// DOS names are short; a Linux path may be longer, up to this.
constexpr size_t kMaxName = 1024;
}  // namespace

void Door::DoorUtility() {
  ctx_.UtilityOp = pc::UpperCase(ctx_.UtilityOp);
  if (ctx_.UtilityOp.compare(0, 4, "EXIS") != 0) return;
  int code = FindFirst(ctx_.UtilityArg, 63);
  ctx_.UtilityResult = "Y";
  if (code == 2 || code == 18) ctx_.UtilityResult = "N";
}

int Door::FindFirst(const std::string& name, int attribute_mask) {
  pc::Cpu& cpu = machine_.cpu();
  pc::Memory& memory = machine_.memory();
  // An ASCIIZ name: a NUL inside the text ends it, as on DOS.
  std::string asciiz = name.substr(0, kMaxName);
  memory.WriteBytes(pc::FarPtr{kDataSegment, kNameOffset}.Linear(), asciiz + '\0');

  pc::Regs regs;
  regs.ax = 0x1A00;
  regs.ds = kDataSegment;
  regs.dx = kDtaOffset;
  cpu.Int(0x21, regs);

  regs = pc::Regs{};
  regs.ax = 0x4E00;
  regs.cx = static_cast<uint16_t>(attribute_mask & 0xFF);
  regs.ds = kDataSegment;
  regs.dx = kNameOffset;
  cpu.Int(0x21, regs);
  return regs.ax;
}

}  // namespace door
