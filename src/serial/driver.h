#pragma once
// The serial port driver: an interrupt-driven UART driver with a receive ring
// filled by the interrupt side and a transmit ring drained by it, a timer-tick
// fallback that services a silent port every second tick, and filters on the
// DOS call and terminate interrupts that put every vector back at program end.
//
// It knows only the PC: I/O ports, the interrupt flag, the vectors (through DOS
// functions 35h and 25h), the BIOS data area and the I/O delay.
//
// The call interface: every argument is passed by reference and the status
// comes last: 0 on success, or minus a status code.

#include <array>
#include <cstdint>
#include <string>

#include "pc/cpu.h"

namespace pc {
class Machine;
}

namespace serial {

/// Status codes, given negated in the status argument.
enum StatusCode : int16_t {
  kErrBadPort = 1,
  kErrBadSpeed = 2,
  kErrBadParity = 3,
  kErrBadStopBits = 4,
  kErrBadDataBits = 5,
  kErrNoBuffers = 6,
  kErrNotOpen = 7,
  kErrNoRoom = 8,
};

class Driver {
 public:
  /// Size of each of the two default ring areas.
  static constexpr uint16_t kAreaSize = 8192;

  /// Places the driver's interrupt entry points on the machine; takes no vector yet.
  explicit Driver(pc::Machine& machine);
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  /// Gives a port that is not open the default receive and transmit areas, 8192 bytes each.
  void PortSetBuffers(int16_t& port, int16_t& status);
  /// Opens the port: saves the UART's registers and the vectors it takes, programs the speed
  /// code and the line format (parity 0-4: none, odd, even, mark, space), enables its
  /// interrupts, raises DTR, RTS and OUT2, empties the rings and unmasks its IRQ.
  void PortOpen(int16_t& port, int16_t& speed_code, int16_t& parity, int16_t& stop_bits,
                int16_t& data_bits, int16_t& status);
  /// Queues the whole text in the transmit ring, or none of it when it does not fit, and
  /// starts sending; `text` is not changed.
  void PortSend(int16_t& port, std::string& text, int16_t& status);
  /// `queued` gets the characters still waiting in the transmit ring.
  void PortSendQueued(int16_t& port, int16_t& queued, int16_t& status);
  /// `done` gets 1 once everything sent has left the port: the transmit ring
  /// empty and the UART's transmitter empty (LSR TEMT), else 0.
  void PortSendDone(int16_t& port, int16_t& done, int16_t& status);
  /// `count` gets the characters waiting in the receive ring.
  void PortReceiveCount(int16_t& port, int16_t& count, int16_t& status);
  /// Moves the oldest waiting characters into the start of `buffer`, as many as fit in its
  /// length, which stays; `moved` gets how many.
  void PortReceive(int16_t& port, std::string& buffer, int16_t& moved, int16_t& status);
  /// `carrier` gets 1 when the last modem status read showed DCD, else 0.
  void PortCarrier(int16_t& port, int16_t& carrier, int16_t& status);
  /// Closes an open port: masks its IRQ and puts its UART registers and vector back as
  /// PortOpen found them; a port that is not open is left as it is, with status 0.
  void PortClose(int16_t& port, int16_t& status);

  /// Observations for tests: runs of the service routine so far, and a port's
  /// ticks since its last service and last modem status.
  uint64_t service_runs() const { return service_runs_; }
  uint16_t ticks_since_service(int port) const { return ports_[Index(port)].ticks_since_service; }
  uint8_t last_msr(int port) const { return ports_[Index(port)].last_msr; }

 private:
  struct PortState {
    uint16_t open = 0;
    uint8_t last_msr = 0;
    bool buffers_set = false;
    uint16_t receive_start = 0, receive_size = 0;
    uint16_t transmit_start = 0, transmit_size = 0;
    uint16_t base = 0, ier = 0, iir = 0, lcr = 0, mcr = 0, lsr = 0, msr = 0;
    uint16_t receive_count = 0;
    uint16_t receive_read = 0, receive_write = 0, receive_last = 0;
    uint16_t transmit_count = 0;
    uint16_t transmit_read = 0, transmit_write = 0, transmit_last = 0;
    uint8_t saved_dll = 0, saved_dlm = 0, saved_ier = 0, saved_lcr = 0, saved_mcr = 0;
    bool has_saved_vector = false;
    pc::FarPtr saved_vector;
    uint16_t ticks_since_service = 0;
  };

  static size_t Index(int port) { return port == 2 ? 1 : 0; }
  static bool ValidPort(int16_t port) { return port == 1 || port == 2; }
  static uint8_t Vector(int port) { return port == 1 ? 0x0C : 0x0B; }
  static uint8_t MaskBit(int port) { return port == 1 ? 0x10 : 0x08; }
  PortState& State(int port) { return ports_[Index(port)]; }
  /// The state of an open port, or null with the status set: a bad port
  /// number first, then a port that is not open.
  PortState* OpenPort(int16_t port, int16_t& status);

  // PortOpen's steps.
  /// What keeps a port from opening as asked (a negated status code), else 0
  /// with its UART's base address and the speed's divisor.
  [[nodiscard]] int16_t OpenFault(int16_t port, int16_t speed_code, int16_t parity, int16_t stop_bits,
                                  int16_t data_bits, uint16_t& base, uint16_t& divisor);
  /// The UART's register addresses, and its registers as found, for PortClose.
  void SaveUart(PortState& p, uint16_t base);
  /// The speed and the line format.
  void ProgramLine(PortState& p, uint16_t divisor, uint8_t line_control);
  /// The port's interrupt vector, and the DOS vectors the first time.
  void TakeVectors(int port, PortState& p);
  /// The UART's interrupts and control lines on, and whatever it held pending cleared.
  void StartUart(PortState& p);

  // The platform beneath the driver.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  /// A UART write followed by the short delay a slow UART needs.
  void OutDelayed(uint16_t port, uint8_t value);
  pc::FarPtr GetVector(uint8_t number);
  void SetVector(uint8_t number, pc::FarPtr target);
  void SendEoi();

  void ResetTransmitRing(PortState& p);
  void ResetReceiveRing(PortState& p);
  void Advance(uint16_t& position, uint16_t start, uint16_t last) const;
  void WaitServiceIdle();

  /// Moves one character each way per pass while the UART signals anything.
  void ServicePort(int port);
  void SerialInterrupt(int port);
  void TimerTick(pc::Regs& regs);
  void DosCallFilter(pc::Regs& regs);
  void TerminateFilter(pc::Regs& regs);
  void RestoreAllVectors();

  pc::Machine& machine_;
  pc::Cpu& cpu_;
  /// The driver's own data area: the receive area, then the transmit area.
  std::array<uint8_t, 2 * kAreaSize> data_area_{};
  std::array<PortState, 2> ports_{};

  // Entry points, placed once at construction.
  pc::FarPtr serial_entry_[2];
  pc::FarPtr timer_entry_, dos_entry_, terminate_entry_;

  int service_busy_ = 0;
  int port_being_serviced_ = 0;
  bool dos_vectors_taken_ = false;
  pc::FarPtr saved_1c_, saved_20_, saved_21_;
  int child_nesting_ = 0;
  bool vectors_restored_ = false;
  bool eoi_pending_ = false;
  int timer_nesting_ = 0;
  uint64_t service_runs_ = 0;
};

}  // namespace serial
