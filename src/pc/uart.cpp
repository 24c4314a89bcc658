#include "pc/uart.h"

#include "pc/pic.h"

namespace pc {

using namespace uart;

Uart::Uart(uint16_t base, Pic& pic, int irq, UartLine& line)
    : base_(base), pic_(pic), irq_(irq), line_(line) {
  mcr_ = line_.PowerOnControlLines() & (kMcrDtr | kMcrRts);
  msr_ = line_.ModemInputs() & kMsrInputs;
  line_.Connected(*this);
  Update();
}

uint8_t Uart::Lsr() const {
  uint8_t lsr = line_errors_;
  if (data_ready_) lsr |= kLsrDr;
  // The shift register takes no time: the transmitter is empty with THR.
  if (thr_empty_) lsr |= kLsrThre | kLsrTemt;
  return lsr;
}

uint8_t Uart::Iir() const {
  if ((ier_ & kIerRls) && line_errors_) return kIirRls;
  if ((ier_ & kIerRda) && data_ready_) return kIirRda;
  if ((ier_ & kIerThre) && thre_pending_) return kIirThre;
  if ((ier_ & kIerMsi) && (msr_ & kMsrDeltas)) return kIirMsi;
  return kIirNone;
}

uint8_t Uart::Asking() const {
  // Each source as the IER bit that enables it.
  auto sources = static_cast<uint8_t>((line_errors_ ? kIerRls : 0) | (data_ready_ ? kIerRda : 0) |
                                      (thre_pending_ ? kIerThre : 0) | ((msr_ & kMsrDeltas) ? kIerMsi : 0));
  return ier_ & sources;
}

void Uart::Update() {
  // OUT2 connects the interrupt output to the IRQ line on PC adapters; in
  // loopback the OUT pins are cut off from the outside, so the line stays low.
  bool high = Asking() && (mcr_ & (kMcrOut2 | kMcrLoop)) == kMcrOut2;
  irq_line_ = high;
  pic_.SetLine(irq_, high);
}

void Uart::UpdateModemStatus(uint8_t inputs) {
  inputs &= kMsrInputs;
  uint8_t old = msr_ & kMsrInputs;
  if (inputs == old) return;
  uint8_t changed = inputs ^ old;
  uint8_t deltas = msr_ & kMsrDeltas;
  if (changed & kMsrCts) deltas |= kMsrDcts;
  if (changed & kMsrDsr) deltas |= kMsrDdsr;
  if ((old & kMsrRi) && !(inputs & kMsrRi)) deltas |= kMsrTeri;  // trailing edge only
  if (changed & kMsrDcd) deltas |= kMsrDdcd;
  msr_ = static_cast<uint8_t>(inputs | deltas);
}

void Uart::TryTransmit() {
  if (thr_empty_) return;
  if (Loopback()) {
    // The transmitter feeds the receiver directly; a byte not yet read is overrun.
    if (data_ready_) line_errors_ |= kLsrOe;
    rbr_ = thr_ & DataMask();
    data_ready_ = true;
  } else if (!line_.Transmit(thr_ & DataMask())) {
    return;
  }
  thr_empty_ = true;
  thre_pending_ = true;
}

void Uart::TryReceive() {
  if (data_ready_ || Loopback()) return;
  uint8_t byte = 0;
  if (line_.NextReceived(byte)) {
    rbr_ = byte & DataMask();
    data_ready_ = true;
  }
}

void Uart::LineChanged() {
  // The line may report a change while the UART is asking it something (a
  // hang-up found while it takes a byte): look again once the asking is done.
  if (in_line_change_) {
    line_changed_again_ = true;
    return;
  }
  in_line_change_ = true;
  do {
    line_changed_again_ = false;
    if (Loopback()) {
      uint8_t inputs = 0;
      if (mcr_ & kMcrRts) inputs |= kMsrCts;
      if (mcr_ & kMcrDtr) inputs |= kMsrDsr;
      if (mcr_ & kMcrOut1) inputs |= kMsrRi;
      if (mcr_ & kMcrOut2) inputs |= kMsrDcd;
      UpdateModemStatus(inputs);
    } else {
      UpdateModemStatus(line_.ModemInputs());
    }
    TryTransmit();
    TryReceive();
  } while (line_changed_again_);
  in_line_change_ = false;
  Update();
}

void Uart::OfferThr() {
  // The line's own news (modem lines, a byte in) comes through LineChanged(),
  // so handing it THR is all a write needs, unless the line reports a change
  // while it takes the byte.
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

void Uart::ApplyLineFormat() {
  if (lcr_ & kLcrDlab) return;
  uint8_t format = lcr_ & static_cast<uint8_t>(~kLcrDlab);
  if (format_told_ && told_divisor_ == divisor_ && told_lcr_ == format) return;
  format_told_ = true;
  told_divisor_ = divisor_;
  told_lcr_ = format;
  line_.LineFormat(divisor_, format);
}

uint8_t Uart::In(uint16_t port) {
  bool dlab = lcr_ & kLcrDlab;
  switch (static_cast<uint16_t>(port - base_)) {
    case kRbrThr: {
      if (dlab) return static_cast<uint8_t>(divisor_ & 0xFF);
      uint8_t value = rbr_;
      data_ready_ = false;
      LineChanged();  // RBR is free: the line may offer its next byte
      return value;
    }
    case kIer:
      return dlab ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case kIirFcr: {
      uint8_t iir = Iir();
      // Reading IIR while it reports THRE clears that source.
      if (iir == kIirThre) {
        thre_pending_ = false;
        Update();
      }
      return iir;
    }
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    // The IRQ line follows every change at once, so a read that clears
    // nothing leaves it as it is.
    case kLsr: {
      uint8_t lsr = Lsr();
      if (line_errors_) {
        line_errors_ = 0;
        Update();
      }
      return lsr;
    }
    case kMsr: {
      uint8_t msr = msr_;
      if (msr_ & kMsrDeltas) {
        msr_ &= kMsrInputs;
        Update();
      }
      return msr;
    }
    case kScr:
      return scr_;
    default:
      return 0xFF;
  }
}

void Uart::Out(uint16_t port, uint8_t value) {
  bool dlab = lcr_ & kLcrDlab;
  switch (static_cast<uint16_t>(port - base_)) {
    case kRbrThr:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        return;
      }
      thr_ = value;
      thr_empty_ = false;
      thre_pending_ = false;
      OfferThr();  // the line takes it at once when it can
      return;
    case kIer:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        return;
      }
      ier_ = value & kIerAll;
      // Enabling the transmitter interrupt while THR is empty raises it at
      // once, every time: drivers kick an idle transmitter this way.
      if ((ier_ & kIerThre) && thr_empty_) thre_pending_ = true;
      Update();
      return;
    case kIirFcr:
      // FIFOs are not modelled: the chip stays in its power-on 16450 mode.
      return;
    case kLcr:
      lcr_ = value;
      ApplyLineFormat();
      return;
    case kMcr: {
      uint8_t old = mcr_;
      mcr_ = value & kMcrAll;
      bool loop = Loopback();
      if (loop != static_cast<bool>(old & kMcrLoop) || (!loop && ((old ^ mcr_) & (kMcrDtr | kMcrRts)))) {
        // In loopback the outputs to the line are held inactive.
        line_.ControlLines(loop ? 0 : mcr_ & (kMcrDtr | kMcrRts));
      }
      LineChanged();
      return;
    }
    case kScr:
      scr_ = value;
      return;
    default:
      return;
  }
}

}  // namespace pc
