#pragma once
// A 16550 UART as it powers on: FIFOs off, eight registers from its base port,
// its interrupt output gated by OUT2 onto an 8259 input. Its line side is a
// UartLine: a host endpoint or a test's peer.
//
// The interrupt identification is never stored: it is derived from the state
// after every change, by one function, and the IRQ line follows it.

#include <cstdint>

#include "pc/io_device.h"
#include "pc/uart_registers.h"

namespace pc {

class Pic;
class Uart;

/// The far end of a UART's serial cable, as the UART sees it. The line calls
/// Uart::LineChanged() whenever something on its side moved (a byte arrived,
/// room for output freed, a modem line changed); the UART then asks.
class UartLine {
 public:
  virtual ~UartLine() = default;
  /// Modem inputs as the far end drives them: MSR bits 4-7 (CTS, DSR, RI, DCD).
  virtual uint8_t ModemInputs() = 0;
  /// The next byte that has arrived, if any. Asked only while RBR is free.
  virtual bool NextReceived(uint8_t& byte) = 0;
  /// Takes a byte the UART shifts out; false when the line cannot take it yet
  /// (the UART keeps it in THR and offers it again after LineChanged()).
  [[nodiscard]] virtual bool Transmit(uint8_t byte) = 0;
  /// DTR (01h) and RTS (02h) as MCR drives them.
  virtual void ControlLines(uint8_t /*dtr_rts*/) {}
  /// The line format, each time the divisor latch is closed: divisor and LCR.
  virtual void LineFormat(uint16_t /*divisor*/, uint8_t /*lcr*/) {}
  /// DTR and RTS as the line was found: a call handed over keeps DTR up.
  virtual uint8_t PowerOnControlLines() { return 0; }
  /// Called once when a UART is cabled to this line.
  virtual void Connected(Uart& /*uart*/) {}
};

class Uart : public IoDevice {
 public:
  /// A UART at `base` (8 ports) raising `irq` on the PIC, cabled to `line`.
  Uart(uint16_t base, Pic& pic, int irq, UartLine& line);

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  /// The line side moved: take modem status, hand over THR, fetch a byte.
  void LineChanged();

  uint16_t base() const { return base_; }
  int irq() const { return irq_; }
  /// Register views for tests (reading them has no side effects).
  uint8_t ier() const { return ier_; }
  uint8_t lcr() const { return lcr_; }
  uint8_t mcr() const { return mcr_; }
  uint8_t msr() const { return msr_; }
  uint8_t lsr() const { return Lsr(); }
  uint8_t iir() const { return Iir(); }
  uint16_t divisor() const { return divisor_; }
  bool irq_line() const { return irq_line_; }

 private:
  bool Loopback() const { return mcr_ & uart::kMcrLoop; }
  /// The bits of a character that the word length holds: the shift register
  /// sends no more, and RBR reads the bits above as 0.
  uint8_t DataMask() const { return static_cast<uint8_t>(0xFF >> (3 - (lcr_ & uart::kLcrWordLength))); }
  uint8_t Lsr() const;
  /// The pending interrupt of highest priority, from the state alone.
  uint8_t Iir() const;
  /// The enabled interrupt sources that are pending, as IER bits: the IRQ
  /// line's level, cheaper than the priorities of Iir().
  uint8_t Asking() const;
  /// Recomputes the interrupt and drives the IRQ line; after every change.
  void Update();
  void UpdateModemStatus(uint8_t inputs);
  void TryTransmit();
  /// A write to THR: the byte offered to the line.
  void OfferThr();
  void TryReceive();
  void ApplyLineFormat();

  uint16_t base_;
  Pic& pic_;
  int irq_;
  UartLine& line_;

  uint8_t rbr_ = 0;
  uint8_t thr_ = 0;
  bool data_ready_ = false;
  bool thr_empty_ = true;
  /// The transmitter-empty interrupt source: set when THR empties, cleared by
  /// a read of IIR that reports it or by a write to THR.
  bool thre_pending_ = false;
  uint8_t line_errors_ = 0;
  uint8_t ier_ = 0;
  uint8_t lcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t msr_ = 0;
  uint8_t scr_ = 0;
  uint16_t divisor_ = 0;
  bool irq_line_ = false;
  bool in_line_change_ = false;
  bool line_changed_again_ = false;
  bool format_told_ = false;
  uint16_t told_divisor_ = 0;
  uint8_t told_lcr_ = 0;
};

}  // namespace pc
