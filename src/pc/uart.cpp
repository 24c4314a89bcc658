#include "pc/uart.h"

namespace pc {

using namespace uart;

Uart::Uart(uint16_t base, Pic& pic, int irq, UartLine& line)
    : base_(base), pic_(pic), irq_(irq), line_(line) {
  mcr_ = line_.PowerOnControlLines() & (kMcrDtr | kMcrRts);
  msr_ = line_.ModemInputs() & kMsrInputs;
  line_.Connected(*this);
  // The PIC's input is driven once whatever its level, as a UART cabled in
  // place of another takes its line over.
  DriveIrq(false);
  Update();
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
  SetSource(kIerMsi, deltas != 0);
}

void Uart::LoopBackThr() {
  // A byte not yet read is overrun.
  if (DataReady()) {
    line_errors_ |= kLsrOe;
    SetSource(kIerRls, true);
  }
  rbr_ = thr_ & data_mask_;
  SetSource(kIerRda, true);
}

void Uart::TryReceive() {
  if (DataReady() || Loopback()) return;
  uint8_t byte = 0;
  if (line_.NextReceived(byte)) {
    rbr_ = byte & data_mask_;
    SetSource(kIerRda, true);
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

void Uart::ApplyLineFormat() {
  if (lcr_ & kLcrDlab) return;
  uint8_t format = lcr_ & static_cast<uint8_t>(~kLcrDlab);
  if (format_told_ && told_divisor_ == divisor_ && told_lcr_ == format) return;
  format_told_ = true;
  told_divisor_ = divisor_;
  told_lcr_ = format;
  line_.LineFormat(divisor_, format);
}

uint8_t Uart::InOther(uint16_t port) {
  bool dlab = lcr_ & kLcrDlab;
  switch (static_cast<uint16_t>(port - base_)) {
    case kRbrThr: {
      if (dlab) return static_cast<uint8_t>(divisor_ & 0xFF);
      uint8_t value = rbr_;
      SetSource(kIerRda, false);
      LineChanged();  // RBR is free: the line may offer its next byte
      return value;
    }
    case kIer:
      return dlab ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case kIirFcr:
      return ReadIir();
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kLsr:
      return ReadLsr();
    case kMsr:
      return ReadMsr();
    case kScr:
      return scr_;
    default:
      return 0xFF;
  }
}

void Uart::OutOther(uint16_t port, uint8_t value) {
  bool dlab = lcr_ & kLcrDlab;
  switch (static_cast<uint16_t>(port - base_)) {
    case kRbrThr:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        return;
      }
      WriteThr(value);
      return;
    case kIer:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        return;
      }
      ier_ = value & kIerAll;
      // Enabling the transmitter interrupt while THR is empty raises it at
      // once, every time: drivers kick an idle transmitter this way.
      if ((ier_ & kIerThre) && thr_empty_) SetSource(kIerThre, true);
      Update();
      return;
    case kIirFcr:
      // FIFOs are not modelled: the chip stays in its power-on 16450 mode.
      return;
    case kLcr:
      lcr_ = value;
      data_mask_ = static_cast<uint8_t>(0xFF >> (3 - (lcr_ & kLcrWordLength)));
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
