#pragma once
// The processor as the door sees it: the interrupt flag, the vector table in low
// memory, software interrupts, I/O ports and the delivery of hardware interrupts.
//
// Interrupt handlers are C++ callables that live at far addresses in a stub
// segment; a vector that points anywhere else behaves as a bare IRET. Hardware
// interrupts are taken only at delivery points (port access, STI, Idle), as a
// real CPU takes them only between instructions.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/io_device.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/uart.h"

namespace pc {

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

class Cpu {
 public:
  /// Segment in which handler stubs are placed.
  static constexpr uint16_t kStubSegment = 0xF100;

  explicit Cpu(Memory& memory);

  // --- interrupt flag ---
  void Cli() { delivery_ &= static_cast<uint8_t>(~kInterruptFlag); }
  /// Sets the interrupt flag; pending hardware interrupts are taken at once.
  void Sti() {
    delivery_ |= kInterruptFlag;
    DeliverPending();
  }
  bool InterruptFlag() const { return delivery_ & kInterruptFlag; }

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
  /// A device answers the ports from `first` on, in place of whatever
  /// answered them before.
  void AttachPorts(uint16_t first, uint16_t count, IoDevice& device);
  /// The same for a UART's eight ports, which are then reached without the
  /// table: a driver touches them several times for every character.
  void AttachUart(Uart& uart);
  /// Port reads and writes; each is a delivery point afterwards.
  uint8_t In(uint16_t port) {
    Uart* uart = UartAt(port);
    uint8_t value = uart ? uart->In(port) : DeviceAt(port).In(port);
    DeliverPending();
    return value;
  }
  void Out(uint16_t port, uint8_t value) {
    if (Uart* uart = UartAt(port))
      uart->Out(port, value);
    else
      DeviceAt(port).Out(port, value);
    DeliverPending();
  }
  /// The short pause between successive writes to a slow device.
  void IoDelay() {}

  // --- hardware interrupts ---
  void AttachPic(Pic& pic) {
    pic_ = &pic;
    pic.ConnectIntr(delivery_, kIntr);
  }
  /// Takes every pending hardware interrupt the PIC offers while IF is set.
  /// Every port access ends here, so the look that finds nothing is inline.
  void DeliverPending() {
    if (delivery_ == (kInterruptFlag | kIntr)) TakePending();
  }
  /// Hardware interrupts taken so far; Idle() uses it to see that a device moved.
  uint64_t hardware_interrupts() const { return hardware_interrupts_; }

 private:
  struct PortRange {
    uint16_t first, count;
    IoDevice* device;
  };
  /// Where no device answers: reads give all ones, writes go nowhere.
  class EmptyBus : public IoDevice {
   public:
    uint8_t In(uint16_t) override { return 0xFF; }
    void Out(uint16_t, uint8_t) override {}
  };

  void TakePending();
  void RunHardwareInterrupt(int irq);
  /// The device at a port: from a table for the ports the PC's cards sit at
  /// (below 400h), else looked up in the ranges.
  IoDevice& DeviceAt(uint16_t port) { return port < kTablePorts ? *port_table_[port] : FindDevice(port); }
  IoDevice& FindDevice(uint16_t port);
  /// The UART whose eight ports hold `port`, when one answers them itself.
  Uart* UartAt(uint16_t port) const { return port < kTablePorts ? uart_table_[port / 8] : nullptr; }
  /// Fills the table from the ranges; the first range that holds a port has it.
  void FillPortTable();

  void SetInterruptFlag(bool set) { set ? static_cast<void>(delivery_ |= kInterruptFlag) : Cli(); }

  Memory& memory_;
  Pic* pic_ = nullptr;
  /// What a delivery point looks at, in one byte: the interrupt flag, and
  /// the PIC's INTR output, which the PIC keeps here itself.
  static constexpr uint8_t kInterruptFlag = 1;
  static constexpr uint8_t kIntr = 2;
  uint8_t delivery_ = kInterruptFlag;
  uint64_t hardware_interrupts_ = 0;
  struct Handler {
    std::string name;
    InterruptHandler run;
  };
  /// Each on its own, so a handler stays where it is while another is added.
  std::vector<std::unique_ptr<Handler>> handlers_;
  std::vector<PortRange> ports_;

  EmptyBus empty_bus_;
  static constexpr uint16_t kTablePorts = 0x400;
  std::array<IoDevice*, kTablePorts> port_table_;
  /// For each eight ports from a multiple of 8, the UART attached with
  /// AttachUart that answers them, until another device is attached there.
  std::array<Uart*, kTablePorts / 8> uart_table_{};
};

}  // namespace pc
