/*
 * Routes interrupts and port accesses to C++ objects. An interrupt number is looked up in the
 * vector table in memory, and the far address found there is turned back into an index into the
 * handler list. A port access that no UART takes goes to the device of an attached range, and
 * reads and writes alike end by taking what the PIC has pending.
 */
#include "pc/cpu.h"

namespace pc {

Cpu::Cpu(Memory& memory) : memory_(memory) { FillPortTable(); }

FarPtr Cpu::AddHandler(std::string name, InterruptHandler handler) {
  // The offset is worked out after this push, so the first handler sits at F100:0010 and offset 0
  // stays free to mean none.
  handlers_.push_back(std::make_unique<Handler>(Handler{std::move(name), std::move(handler)}));
  // Each stub takes 16 bytes of the stub segment, as a small entry would.
  return FarPtr{kStubSegment, static_cast<uint16_t>(handlers_.size() * 16)};
}

FarPtr Cpu::ReadVector(uint8_t number) const {
  uint32_t entry = memory_.Read32(uint32_t{number} * 4);
  return FarPtr{static_cast<uint16_t>(entry >> 16), static_cast<uint16_t>(entry & 0xFFFF)};
}

void Cpu::WriteVector(uint8_t number, FarPtr target) {
  uint32_t at = uint32_t{number} * 4;
  memory_.Write16(at, target.offset);
  memory_.Write16(at + 2, target.segment);
}

std::string Cpu::HandlerName(FarPtr target) const {
  if (target.segment != kStubSegment || target.offset % 16 != 0) return "iret";
  size_t index = target.offset / 16;
  if (index == 0 || index > handlers_.size()) return "iret";
  return handlers_[index - 1]->name;
}

void Cpu::CallHandler(FarPtr target, Regs& regs) {
  if (target.segment != kStubSegment || target.offset % 16 != 0) return;
  size_t index = target.offset / 16;
  if (index == 0 || index > handlers_.size()) return;
  handlers_[index - 1]->run(regs);
}

void Cpu::Int(uint8_t number, Regs& regs) {
  bool saved_flag = InterruptFlag();
  Cli();
  struct RestoreFlag {
    Cpu& cpu;
    bool flag;
    // Runs when a handler throws, too. Unlike Sti it takes no pending interrupt; that waits for
    // the next delivery point or the next turn of TakePending.
    ~RestoreFlag() { cpu.SetInterruptFlag(flag); }
  } restore{*this, saved_flag};
  CallHandler(ReadVector(number), regs);
}

void Cpu::AttachUart(Uart& uart) {
  // This comes first because AttachPorts clears the UART entries of the groups it covers, this one
  // included.
  AttachPorts(uart.base(), 8, uart);
  // A UART at a base the table cannot hold answers through the ranges.
  if (uart.base() % 8 == 0 && uart.base() < kTablePorts) uart_table_[uart.base() / 8] = &uart;
}

void Cpu::AttachPorts(uint16_t first, uint16_t count, IoDevice& device) {
  // A UART that another device now stands in front of answers through it.
  if (count > 0) {
    for (uint32_t group = first / 8u; group <= (first + count - 1u) / 8u && group < uart_table_.size(); ++group)
      uart_table_[group] = nullptr;
  }
  bool replaced = false;
  for (auto& range : ports_) {
    if (range.first == first) {  // a device replaced in its slot
      range = PortRange{first, count, &device};
      replaced = true;
      break;
    }
  }
  if (!replaced) ports_.push_back(PortRange{first, count, &device});
  FillPortTable();
}

void Cpu::FillPortTable() {
  port_table_.fill(&empty_bus_);
  // Goes backwards so that the earliest range is written last and wins, as in FindDevice, which
  // takes the first match.
  for (auto range = ports_.rbegin(); range != ports_.rend(); ++range) {
    for (uint32_t port = range->first; port < uint32_t{range->first} + range->count && port < kTablePorts; ++port)
      port_table_[port] = range->device;
  }
}

IoDevice& Cpu::FindDevice(uint16_t port) {
  for (const PortRange& range : ports_) {
    if (port >= range.first && port < uint32_t{range.first} + range.count) return *range.device;
  }
  return empty_bus_;
}

void Cpu::TakePending() {
  while (delivery_ == (kInterruptFlag | kIntr)) {
    RunHardwareInterrupt(pic_->AcknowledgeNext());
  }
}

void Cpu::RunHardwareInterrupt(int irq) {
  Regs regs;
  ++hardware_interrupts_;
  // IRQ 0 is at vector 08h, so IRQ 4 runs vector 0Ch.
  Int(static_cast<uint8_t>(8 + irq), regs);
}

}  // namespace pc
