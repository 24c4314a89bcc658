#pragma once
// A 16550 UART as it powers on: FIFOs off, eight registers from its base port,
// its interrupt output gated by OUT2 onto an 8259 input. Its line side is a
// UartLine: a host endpoint or a test's peer.
//
// The interrupt identification is never stored: the pending sources are kept
// with the state they stand for, IIR is looked up from them and the IRQ line
// follows them.

#include <array>
#include <cstdint>

#include "pc/io_device.h"
#include "pc/pic.h"
#include "pc/uart_registers.h"

namespace pc {

class Uart;

/// The far end of a UART's serial cable, as the UART sees it. The line calls
/// Uart::LineChanged() whenever something on its side moved (a byte arrived,
/// room for output freed, a modem line changed); the UART then asks.
class UartLine {
 public:
  virtual ~UartLine() = default;
  /// Takes a byte the UART shifts out: straight into the room the line lent
  /// for bytes that go as they are, else through Transmit(); false when the
  /// line cannot take it yet.
  [[nodiscard]] bool Shift(uint8_t byte) {
    if (room_ != room_end_) {
      *room_++ = static_cast<char>(byte);
      return true;
    }
    return Transmit(byte);
  }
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

 protected:
  /// Lends the UART [room, end) for the bytes it shifts out, which it then
  /// writes there without a call; a line that codes its bytes, or watches
  /// each one, lends none. LentRoom() is where the next byte goes.
  void LendRoom(char* room, char* end) {
    room_ = room;
    room_end_ = end;
  }
  char* LentRoom() const { return room_; }

 private:
  char* room_ = nullptr;
  char* room_end_ = nullptr;
};

class Uart final : public IoDevice {
 public:
  /// A UART at `base` (8 ports) raising `irq` on the PIC, cabled to `line`.
  Uart(uint16_t base, Pic& pic, int irq, UartLine& line);

  /// The registers a driver's service loop reads and writes for every
  /// character (LSR, MSR, IIR, THR) are answered here, inline; the others
  /// out of line.
  uint8_t In(uint16_t port) override {
    if (!(lcr_ & uart::kLcrDlab)) {
      switch (static_cast<uint16_t>(port - base_)) {
        case uart::kLsr:
          return ReadLsr();
        case uart::kMsr:
          return ReadMsr();
        case uart::kIirFcr:
          return ReadIir();
        default:
          break;
      }
    }
    return InOther(port);
  }
  void Out(uint16_t port, uint8_t value) override {
    if (port == base_ && !(lcr_ & uart::kLcrDlab))
      WriteThr(value);
    else
      OutOther(port, value);
  }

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
  bool DataReady() const { return sources_ & uart::kIerRda; }
  uint8_t Lsr() const {
    uint8_t lsr = line_errors_;
    if (DataReady()) lsr |= uart::kLsrDr;
    // The shift register takes no time: the transmitter is empty with THR.
    if (thr_empty_) lsr |= uart::kLsrThre | uart::kLsrTemt;
    return lsr;
  }
  /// The pending interrupt of highest priority: the enabled sources that are
  /// pending, looked up.
  uint8_t Iir() const { return kIirOfSources[ier_ & sources_]; }
  /// The IRQ line follows the sources: it is driven whenever its level changes.
  void Update() {
    // OUT2 connects the interrupt output to the IRQ line on PC adapters; in
    // loopback the OUT pins are cut off from the outside, so the line stays low.
    bool high = (ier_ & sources_) && (mcr_ & (uart::kMcrOut2 | uart::kMcrLoop)) == uart::kMcrOut2;
    if (high != irq_line_) DriveIrq(high);
  }
  void DriveIrq(bool high) {
    irq_line_ = high;
    pic_.SetLine(irq_, high);
  }
  /// Sets or clears a source of interrupts (an IER bit).
  void SetSource(uint8_t source, bool pending) {
    sources_ = pending ? static_cast<uint8_t>(sources_ | source) : static_cast<uint8_t>(sources_ & ~source);
  }

  // The reads that clear something clear it here; one that clears nothing
  // leaves the IRQ line as it is, as the line always follows the state.
  uint8_t ReadLsr() {
    uint8_t lsr = Lsr();
    if (line_errors_) {
      line_errors_ = 0;
      SetSource(uart::kIerRls, false);
      Update();
    }
    return lsr;
  }
  uint8_t ReadMsr() {
    uint8_t msr = msr_;
    if (msr_ & uart::kMsrDeltas) {
      msr_ &= uart::kMsrInputs;
      SetSource(uart::kIerMsi, false);
      Update();
    }
    return msr;
  }
  uint8_t ReadIir() {
    uint8_t iir = Iir();
    // Reading IIR while it reports THRE clears that source.
    if (iir == uart::kIirThre) {
      SetSource(uart::kIerThre, false);
      Update();
    }
    return iir;
  }
  /// A write to THR: the byte offered to the line, which takes it at once
  /// when it can.
  void WriteThr(uint8_t value) {
    thr_ = value;
    thr_empty_ = false;
    SetSource(uart::kIerThre, false);
    // The line's own news (modem lines, a byte in) comes through
    // LineChanged(), so handing it THR is all a write needs, unless the line
    // reports a change while it takes the byte.
    if (in_line_change_) {  // written while the line was asked: it is asked again
      line_changed_again_ = true;
      return;
    }
    in_line_change_ = true;
    line_changed_again_ = false;
    TryTransmit();
    in_line_change_ = false;
    if (line_changed_again_)
      LineChanged();
    else
      Update();
  }
  void TryTransmit() {
    if (thr_empty_) return;
    if (Loopback())
      LoopBackThr();
    else if (!line_.Shift(thr_ & data_mask_))
      return;
    thr_empty_ = true;
    SetSource(uart::kIerThre, true);
  }
  /// In loopback the transmitter feeds the receiver directly.
  void LoopBackThr();
  uint8_t InOther(uint16_t port);
  void OutOther(uint16_t port, uint8_t value);
  void UpdateModemStatus(uint8_t inputs);
  void TryReceive();
  void ApplyLineFormat();

  /// IIR for each set of enabled pending sources (IER bits): line status,
  /// then received data, then transmitter empty, then modem status.
  static constexpr auto kIirOfSources = [] {
    std::array<uint8_t, 16> iir{};
    for (unsigned asking = 0; asking < iir.size(); ++asking) {
      if (asking & uart::kIerRls)
        iir[asking] = uart::kIirRls;
      else if (asking & uart::kIerRda)
        iir[asking] = uart::kIirRda;
      else if (asking & uart::kIerThre)
        iir[asking] = uart::kIirThre;
      else if (asking & uart::kIerMsi)
        iir[asking] = uart::kIirMsi;
      else
        iir[asking] = uart::kIirNone;
    }
    return iir;
  }();

  uint16_t base_;
  Pic& pic_;
  int irq_;
  UartLine& line_;

  uint8_t rbr_ = 0;
  uint8_t thr_ = 0;
  bool thr_empty_ = true;
  /// The interrupt sources that are pending, as the IER bits that enable
  /// them: line errors (RLS), RBR full (RDA), the transmitter-empty source
  /// (THRE: set when THR empties, cleared by a read of IIR that reports it
  /// or by a write to THR) and modem status deltas (MSI). Kept with the
  /// state each stands for, so IIR and the IRQ line are a look-up.
  uint8_t sources_ = 0;
  uint8_t line_errors_ = 0;
  uint8_t ier_ = 0;
  uint8_t lcr_ = 0;
  /// The bits of a character that the word length holds: the shift register
  /// sends no more, and RBR reads the bits above as 0.
  uint8_t data_mask_ = 0x1F;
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
