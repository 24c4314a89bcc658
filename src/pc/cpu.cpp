/*
 * Dispatches interrupts and port accesses to C++ handlers and devices. Int reads a far address
 * from the vector table in memory, and CallHandler turns that address back into an index into
 * handlers_. Port accesses and Sti end in DeliverPending, which feeds the PIC's requests through
 * the same Int path, so a rewritten vector affects hardware and software interrupts alike.
 */
#include "pc/cpu.h"

#include "pc/pic.h"

namespace pc {

Cpu::Cpu(Memory& memory) : memory_(memory) {}

void Cpu::Sti() {
  interrupt_flag_ = true;
  DeliverPending();
}

FarPtr Cpu::AddHandler(std::string name, InterruptHandler handler) {
  // The size is taken after the append, so the first handler sits at offset 16 and offset 0 never
  // names one.
  handlers_.emplace_back(std::move(name), std::move(handler));
  // Each stub takes 16 bytes of the stub segment, as a small entry would.
  return FarPtr{kStubSegment, static_cast<uint16_t>(handlers_.size() * 16)};
}

FarPtr Cpu::ReadVector(uint8_t number) const {
  uint32_t at = uint32_t{number} * 4;
  return FarPtr{memory_.Read16(at + 2), memory_.Read16(at)};
}

void Cpu::WriteVector(uint8_t number, FarPtr target) {
  // Vector 21h, for example, has its offset word at 84h and its segment word at 86h.
  uint32_t at = uint32_t{number} * 4;
  memory_.Write16(at, target.offset);
  memory_.Write16(at + 2, target.segment);
}

std::string Cpu::HandlerName(FarPtr target) const {
  if (target.segment != kStubSegment || target.offset % 16 != 0) return "iret";
  size_t index = target.offset / 16;
  if (index == 0 || index > handlers_.size()) return "iret";
  return handlers_[index - 1].first;
}

void Cpu::CallHandler(FarPtr target, Regs& regs) {
  if (target.segment != kStubSegment || target.offset % 16 != 0) return;
  size_t index = target.offset / 16;
  if (index == 0 || index > handlers_.size()) return;
  // Copy: a handler may add handlers while it runs.
  InterruptHandler handler = handlers_[index - 1].second;
  handler(regs);
}

void Cpu::Int(uint8_t number, Regs& regs) {
  bool saved_flag = interrupt_flag_;
  interrupt_flag_ = false;
  // The destructor puts the flag back even when a handler throws, as DOS's terminate does with
  // ProgramEnd.
  struct RestoreFlag {
    Cpu& cpu;
    bool flag;
    ~RestoreFlag() { cpu.interrupt_flag_ = flag; }
  } restore{*this, saved_flag};
  CallHandler(ReadVector(number), regs);
}

void Cpu::AttachPorts(uint16_t first, uint16_t count, IoDevice& device) {
  for (auto& range : ports_) {
    if (range.first == first) {  // a device replaced in its slot
      range = PortRange{first, count, &device};
      return;
    }
  }
  ports_.push_back(PortRange{first, count, &device});
}

uint8_t Cpu::In(uint16_t port) {
  uint8_t value = 0xFF;  // an empty bus reads as all ones
  for (auto& range : ports_) {
    // The sum is computed as int, so a range that ends at port FFFFh does not wrap to 0.
    if (port >= range.first && port < range.first + range.count) {
      value = range.device->In(port);
      break;
    }
  }
  DeliverPending();
  return value;
}

void Cpu::Out(uint16_t port, uint8_t value) {
  for (auto& range : ports_) {
    if (port >= range.first && port < range.first + range.count) {
      range.device->Out(port, value);
      break;
    }
  }
  DeliverPending();
}

void Cpu::DeliverPending() {
  if (!pic_) return;
  // The flag is tested again on each turn because a handler runs with it clear and Int restores it
  // afterwards.
  while (interrupt_flag_) {
    int irq = pic_->NextRequest();
    if (irq < 0) return;
    // Acknowledging first puts the IRQ in service, so the PIC does not offer it again while its
    // handler runs.
    pic_->Acknowledge(irq);
    RunHardwareInterrupt(irq);
  }
}

void Cpu::RunHardwareInterrupt(int irq) {
  Regs regs;
  ++hardware_interrupts_;
  // IRQ 0 arrives at vector 8 and IRQ 4 at vector 0Ch.
  Int(static_cast<uint8_t>(8 + irq), regs);
}

}  // namespace pc
