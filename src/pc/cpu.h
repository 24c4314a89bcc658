#pragma once
// The processor as the door sees it: the interrupt flag, the vector table in low
// memory, software interrupts, I/O ports and the delivery of hardware interrupts.
//
// Interrupt handlers are C++ callables that live at far addresses in a stub
// segment; a vector that points anywhere else behaves as a bare IRET. Hardware
// interrupts are taken only at delivery points (port access, STI, Idle), as a
// real CPU takes them only between instructions.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/memory.h"

namespace pc {

class Pic;

/// The registers a software interrupt passes and returns.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

using InterruptHandler = std::function<void(Regs&)>;

/// A device that answers reads and writes of a range of I/O ports.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

class Cpu {
 public:
  /// Segment in which handler stubs are placed.
  static constexpr uint16_t kStubSegment = 0xF100;

  explicit Cpu(Memory& memory);

  // --- interrupt flag ---
  void Cli() { interrupt_flag_ = false; }
  /// Sets the interrupt flag; pending hardware interrupts are taken at once.
  void Sti();
  bool InterruptFlag() const { return interrupt_flag_; }

  // --- vectors and handlers ---
  /// Places a handler at a new far address and returns that address.
  FarPtr AddHandler(std::string name, InterruptHandler handler);
  /// Reads and writes the vector table at 0000:0000 directly (BIOS and DOS use these).
  FarPtr ReadVector(uint8_t number) const;
  void WriteVector(uint8_t number, FarPtr target);
  /// Name of the handler at a far address, or "iret" when none is there.
  std::string HandlerName(FarPtr target) const;

  /// INT n: saves the flags, clears IF, runs the handler the vector points to,
  /// restores the flags (IRET). The carry flag comes back in regs.carry.
  void Int(uint8_t number, Regs& regs);
  /// PUSHF; CALL FAR target: calls a previous handler as an interrupt would.
  void CallHandler(FarPtr target, Regs& regs);

  // --- I/O ---
  void AttachPorts(uint16_t first, uint16_t count, IoDevice& device);
  /// Port reads and writes; each is a delivery point afterwards.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  /// The short pause between successive writes to a slow device.
  void IoDelay() {}

  // --- hardware interrupts ---
  void AttachPic(Pic& pic) { pic_ = &pic; }
  /// Takes every pending hardware interrupt the PIC offers while IF is set.
  void DeliverPending();
  /// Hardware interrupts taken so far; Idle() uses it to see that a device moved.
  uint64_t hardware_interrupts() const { return hardware_interrupts_; }

 private:
  void RunHardwareInterrupt(int irq);

  Memory& memory_;
  Pic* pic_ = nullptr;
  bool interrupt_flag_ = true;
  uint64_t hardware_interrupts_ = 0;
  std::vector<std::pair<std::string, InterruptHandler>> handlers_;
  struct PortRange {
    uint16_t first, count;
    IoDevice* device;
  };
  std::vector<PortRange> ports_;
};

}  // namespace pc
