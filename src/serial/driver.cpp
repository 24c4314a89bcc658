/*
 * Moves characters between foreground calls and up to two UARTs through one ring each way. A port
 * needs PortSetBuffers, then PortOpen, before it can send or receive. ServicePort is where both
 * sides meet: the serial interrupt, the timer tick and PortSend call it, and service_busy_ with
 * port_being_serviced_ tells an interrupt that its port is already being served. Both sides change
 * the ring counts, so the foreground alters them with interrupts off. The DOS and terminate
 * filters count child programs, so that the vectors go back when the program itself ends and not
 * when a child does.
 */
#include "serial/driver.h"

#include "pc/machine.h"
#include "pc/uart_registers.h"

namespace serial {

using namespace pc::uart;

namespace {

// The 8259.
constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
// The non-specific end-of-interrupt command; that it equals the command port's number is a
// coincidence.
constexpr uint8_t kEoi = 0x20;

// The BIOS data area's COM1 address; COM2's follows it.
constexpr uint32_t kBiosComAddresses = 0x400;

/// The accepted speed codes in lookup order, with their divisor latch values.
struct SpeedCode {
  int16_t code;
  uint16_t divisor;
};
// A divisor is 115200 over the speed: 9600 gives 12. The negative codes are hundreds, since 38400
// does not fit an int16_t: -384 has divisor 3, and 115200 / 3 = 38400.
constexpr SpeedCode kSpeedCodes[] = {
    {50, 2304},  {75, 1536}, {110, 1047}, {134, 859},  {150, 768},  {300, 384},
    {600, 192},  {1200, 96}, {1800, 64},  {2000, 57},  {2400, 48},  {4800, 24},
    {9600, 12},  {19200, 6}, {-384, 3},   {-576, 2},   {-1152, 1},
};

const SpeedCode* FindSpeed(int16_t code) {
  for (const SpeedCode& speed : kSpeedCodes)
    if (speed.code == code) return &speed;
  return nullptr;
}

/// Line control bits of the parity codes 0 to 4: none, odd, even, mark, space.
constexpr uint8_t kParityBits[] = {0, kLcrParity, kLcrParity | kLcrEvenParity, kLcrParity | kLcrStickParity,
                                   kLcrParity | kLcrEvenParity | kLcrStickParity};

/// The line control value of a checked line format.
uint8_t LineControl(int16_t parity, int16_t stop_bits, int16_t data_bits) {
  // The UART counts word length from five bits: 8 data bits give 3, 5 give 0.
  uint8_t word_length = static_cast<uint8_t>(data_bits - 5) & kLcrWordLength;
  return static_cast<uint8_t>(kParityBits[parity] | (stop_bits == 2 ? kLcrStopBits : 0) | word_length);
}

}  // namespace

// The handlers capture `this`, so the driver must outlive any interrupt the machine can still send
// to them.
Driver::Driver(pc::Machine& machine) : machine_(machine), cpu_(machine.cpu()) {
  serial_entry_[0] = cpu_.AddHandler("serial-com1", [this](pc::Regs&) { SerialInterrupt(1); });
  serial_entry_[1] = cpu_.AddHandler("serial-com2", [this](pc::Regs&) { SerialInterrupt(2); });
  timer_entry_ = cpu_.AddHandler("serial-timer-tick", [this](pc::Regs& r) { TimerTick(r); });
  dos_entry_ = cpu_.AddHandler("serial-dos-filter", [this](pc::Regs& r) { DosCallFilter(r); });
  terminate_entry_ = cpu_.AddHandler("serial-terminate-filter", [this](pc::Regs& r) { TerminateFilter(r); });
}

// --- the platform beneath ---

uint8_t Driver::In(uint16_t port) { return cpu_.In(port); }
void Driver::Out(uint16_t port, uint8_t value) { cpu_.Out(port, value); }

void Driver::OutDelayed(uint16_t port, uint8_t value) {
  cpu_.Out(port, value);
  cpu_.IoDelay();
}

// DOS function 35h takes the vector number in AL, so 0x0C makes AX 350C, and answers in ES:BX.
pc::FarPtr Driver::GetVector(uint8_t number) {
  pc::Regs regs;
  regs.ax = static_cast<uint16_t>(0x3500 | number);
  cpu_.Int(0x21, regs);
  return pc::FarPtr{regs.es, regs.bx};
}

void Driver::SetVector(uint8_t number, pc::FarPtr target) {
  pc::Regs regs;
  regs.ax = static_cast<uint16_t>(0x2500 | number);
  regs.ds = target.segment;
  regs.dx = target.offset;
  cpu_.Int(0x21, regs);
}

void Driver::SendEoi() { Out(kPicCommand, kEoi); }

// --- rings ---

void Driver::Advance(uint16_t& position, uint16_t start, uint16_t last) const {
  // `last` is the ring's final index, not one past it: with start 8192 and last 16382, position
  // 16382 goes back to 8192.
  position = position >= last ? start : static_cast<uint16_t>(position + 1);
}

void Driver::ResetTransmitRing(PortState& p) {
  // Interrupts stay off so that ServicePort cannot run on a ring whose count, positions and end
  // disagree.
  cpu_.Cli();
  p.transmit_count = 0;
  p.transmit_read = p.transmit_write = p.transmit_start;
  p.transmit_last = static_cast<uint16_t>(p.transmit_start + p.transmit_size - 1);
  cpu_.Sti();
}

void Driver::ResetReceiveRing(PortState& p) {
  cpu_.Cli();
  p.receive_count = 0;
  p.receive_read = p.receive_write = p.receive_start;
  p.receive_last = static_cast<uint16_t>(p.receive_start + p.receive_size - 1);
  In(p.base + kRbrThr);  // a character left in RBR belongs to nobody
  cpu_.Sti();
}

void Driver::WaitServiceIdle() {
  // The service runs to its end inside an interrupt before the foreground
  // resumes, so on this machine the wait ends at once.
  while (service_busy_ > 0) machine_.Idle();
}

// --- the call interface ---

void Driver::PortSetBuffers(int16_t& port, int16_t& status) {
  if (!ValidPort(port) || State(port).open) {
    status = -kErrBadPort;
    return;
  }
  PortState& p = State(port);
  p.receive_start = 0;
  p.transmit_start = kAreaSize;
  p.receive_size = p.transmit_size = kAreaSize;
  p.buffers_set = true;
  status = 0;
}

void Driver::PortOpen(int16_t& port, int16_t& speed_code, int16_t& parity, int16_t& stop_bits,
                      int16_t& data_bits, int16_t& status) {
  uint16_t base = 0, divisor = 0;
  // Every check comes before the first register write, so a refused open leaves the UART and the
  // vectors as they were.
  status = OpenFault(port, speed_code, parity, stop_bits, data_bits, base, divisor);
  if (status != 0) return;
  PortState& p = State(port);
  SaveUart(p, base);
  ProgramLine(p, divisor, LineControl(parity, stop_bits, data_bits));
  TakeVectors(port, p);
  StartUart(p);

  // 10-12.
  p.open = 1;
  // Once `open` is set TimerTick counts this port; starting from 0 puts its first fallback service
  // at the second tick, not the first.
  p.ticks_since_service = 0;
  ResetTransmitRing(p);
  ResetReceiveRing(p);
  // Unmasking comes last, when vector, UART and rings are ready. For COM1 a mask of 0xBC becomes
  // 0xAC; the other lines keep their bits.
  Out(kPicMask, In(kPicMask) & static_cast<uint8_t>(~MaskBit(port)));
}

int16_t Driver::OpenFault(int16_t port, int16_t speed_code, int16_t parity, int16_t stop_bits, int16_t data_bits,
                          uint16_t& base, uint16_t& divisor) {
  if (!ValidPort(port)) return -kErrBadPort;
  // COM1's address is the word at 0x400, COM2's at 0x402; a zero word means the BIOS found no such
  // port.
  base = machine_.memory().Read16(kBiosComAddresses + 2 * static_cast<uint32_t>(port - 1));
  if (base == 0) return -kErrBadPort;
  const SpeedCode* speed = FindSpeed(speed_code);
  if (!speed) return -kErrBadSpeed;
  divisor = speed->divisor;
  // The cast turns a negative parity into a large number (-1 becomes 65535), so one comparison
  // guards both ends of kParityBits.
  if (static_cast<uint16_t>(parity) > 4) return -kErrBadParity;
  if (stop_bits != 1 && stop_bits != 2) return -kErrBadStopBits;
  if (data_bits < 5 || data_bits > 8) return -kErrBadDataBits;
  if (!State(port).buffers_set) return -kErrNoBuffers;
  return 0;
}

void Driver::SaveUart(PortState& p, uint16_t base) {
  // 1. The register addresses.
  p.base = base;
  p.ier = base + kIer;
  p.iir = base + kIirFcr;
  p.lcr = base + kLcr;
  p.mcr = base + kMcr;
  p.lsr = base + kLsr;
  p.msr = base + kMsr;

  // 2. The UART as found.
  p.saved_mcr = In(p.mcr);
  p.saved_ier = In(p.ier);
  p.saved_lcr = In(p.lcr);
  // DLAB lays the divisor latch over the data and interrupt enable registers, so IER had to be
  // read before this. The latch stays open for ProgramLine.
  Out(p.lcr, p.saved_lcr | kLcrDlab);
  p.saved_dll = In(p.base);
  p.saved_dlm = In(p.ier);
}

void Driver::ProgramLine(PortState& p, uint16_t divisor, uint8_t line_control) {
  // 3. The speed (the divisor latch is open from step 2) and the line format, which closes it.
  OutDelayed(p.base, static_cast<uint8_t>(divisor & 0xFF));
  // 300 baud has divisor 384, or 0x0180: 0x80 goes to the low half and 0x01 here.
  OutDelayed(p.ier, static_cast<uint8_t>(divisor >> 8));
  OutDelayed(p.lcr, line_control);
}

void Driver::TakeVectors(int port, PortState& p) {
  // 4-6. The port's vector and, once, the DOS vectors.
  if (!p.has_saved_vector) {
    p.saved_vector = GetVector(Vector(port));
    p.has_saved_vector = true;
    // One byte comes off each ring along with the first save of the vector, so 8192 becomes 8191.
    // PortClose leaves has_saved_vector set, so opening again does not repeat this.
    --p.receive_size;
    --p.transmit_size;
  }
  SetVector(Vector(port), serial_entry_[Index(port)]);
  if (dos_vectors_taken_) return;
  saved_1c_ = GetVector(0x1C);
  saved_20_ = GetVector(0x20);
  saved_21_ = GetVector(0x21);
  // 1Ch has to be set before 21h: once DosCallFilter is in place it swallows a request for
  // AX=251C.
  SetVector(0x1C, timer_entry_);
  SetVector(0x20, terminate_entry_);
  SetVector(0x21, dos_entry_);
  dos_vectors_taken_ = true;
}

void Driver::StartUart(PortState& p) {
  // 7-8. Every interrupt enabled; DTR, RTS and OUT2 raised.
  OutDelayed(p.ier, kIerAll);
  OutDelayed(p.mcr, In(p.mcr) | kMcrDtr | kMcrRts | kMcrOut2);

  // 9. Whatever the UART has pending is cleared.
  uint8_t iir = 0;
  // Each read clears a different interrupt cause: line status, modem status, received data and,
  // through IIR, transmitter empty. Clearing one can uncover the next, hence the loop.
  do {
    In(p.lsr);
    // Kept so that PortCarrier has an answer before the first service run.
    p.last_msr = In(p.msr);
    In(p.base);
    iir = In(p.iir);
  } while (!(iir & kIirNone));
}

Driver::PortState* Driver::OpenPort(int16_t port, int16_t& status) {
  if (!ValidPort(port)) {
    status = -kErrBadPort;
    return nullptr;
  }
  if (!State(port).open) {
    status = -kErrNotOpen;
    return nullptr;
  }
  return &State(port);
}

void Driver::PortSend(int16_t& port, std::string& text, int16_t& status) {
  PortState* open = OpenPort(port, status);
  if (!open) return;
  PortState& p = *open;
  if (text.empty()) {
    status = 0;
    return;
  }
  // All or nothing: with 8000 of 8191 places taken, 191 characters fit and 192 are refused. The
  // sum is a size_t, so a long text cannot wrap it.
  if (p.transmit_count + text.size() > p.transmit_size) {
    status = -kErrNoRoom;
    return;
  }
  uint16_t write = p.transmit_write;
  for (char c : text) {
    // The byte is stored before the count includes it, because ServicePort goes by the count and
    // may run between two characters.
    data_area_[write] = static_cast<uint8_t>(c);
    Advance(write, p.transmit_start, p.transmit_last);
    WaitServiceIdle();
    cpu_.Cli();
    ++p.transmit_count;
    cpu_.Sti();
  }
  p.transmit_write = write;
  status = 0;
  // An idle transmitter starts on the first character without waiting for an interrupt.
  if (service_busy_ == 0) {
    port_being_serviced_ = port;
    ServicePort(port);
  }
}

void Driver::PortSendQueued(int16_t& port, int16_t& queued, int16_t& status) {
  PortState* p = OpenPort(port, status);
  if (!p) return;
  queued = static_cast<int16_t>(p->transmit_count);
  status = 0;
}

void Driver::PortSendDone(int16_t& port, int16_t& done, int16_t& status) {
  PortState* p = OpenPort(port, status);
  if (!p) return;
  // The ring first: a character still in it has not reached the UART yet.
  done = p->transmit_count == 0 && (In(p->lsr) & kLsrTemt) ? 1 : 0;
  status = 0;
}

void Driver::PortReceiveCount(int16_t& port, int16_t& count, int16_t& status) {
  PortState* p = OpenPort(port, status);
  if (!p) return;
  count = static_cast<int16_t>(p->receive_count);
  status = 0;
}

void Driver::PortReceive(int16_t& port, std::string& buffer, int16_t& moved, int16_t& status) {
  PortState* open = OpenPort(port, status);
  if (!open) return;
  PortState& p = *open;
  // Fixed at the start: characters that arrive during the copy wait for the next call.
  size_t k = p.receive_count < buffer.size() ? p.receive_count : buffer.size();
  for (size_t i = 0; i < k; ++i) {
    // Copied out before the count drops, since the lower count lets the interrupt side reuse the
    // place.
    buffer[i] = static_cast<char>(data_area_[p.receive_read]);
    cpu_.Cli();
    --p.receive_count;
    cpu_.Sti();
    Advance(p.receive_read, p.receive_start, p.receive_last);
  }
  moved = static_cast<int16_t>(k);
  status = 0;
}

void Driver::PortCarrier(int16_t& port, int16_t& carrier, int16_t& status) {
  PortState* p = OpenPort(port, status);
  if (!p) return;
  // Reads no register: the value dates from the last service, which the timer fallback repeats on
  // a silent port.
  carrier = (p->last_msr & kMsrDcd) ? 1 : 0;
  status = 0;
}

void Driver::PortClose(int16_t& port, int16_t& status) {
  if (!ValidPort(port)) {
    status = -kErrBadPort;
    return;
  }
  PortState& p = State(port);
  status = 0;
  if (!p.open) return;
  // Masked first, because while DLAB is set below, the data register's address reaches the divisor
  // latch and a service run would read the wrong thing.
  Out(kPicMask, In(kPicMask) | MaskBit(port));
  OutDelayed(p.lcr, In(p.lcr) | kLcrDlab);
  OutDelayed(p.base, p.saved_dll);
  OutDelayed(p.ier, p.saved_dlm);
  // The latch must close before IER is written, as both use the same address.
  OutDelayed(p.lcr, In(p.lcr) & static_cast<uint8_t>(~kLcrDlab));
  OutDelayed(p.ier, p.saved_ier);
  OutDelayed(p.lcr, p.saved_lcr);
  OutDelayed(p.mcr, p.saved_mcr);
  p.open = 0;
  SetVector(Vector(port), p.saved_vector);
}

// --- the interrupt side ---

void Driver::ServicePort(int port) {
  PortState& p = State(port);
  ++service_busy_;
  ++service_runs_;
  p.ticks_since_service = 0;
  uint8_t iir = 0;
  do {
    p.last_msr = In(p.msr);
    uint8_t lsr = In(p.lsr);
    // LSR is read once per pass and decides both directions. With an empty ring nothing is written
    // and the transmitter falls silent, which is why PortSend has to start it again.
    if ((lsr & kLsrThre) && p.transmit_count > 0) {
      uint8_t c = data_area_[p.transmit_read];
      Advance(p.transmit_read, p.transmit_start, p.transmit_last);
      --p.transmit_count;
      Out(p.base, c);
    }
    if (lsr & kLsrDr) {
      // Read even when the ring is full, which drops the character: left in the UART it would keep
      // its interrupt pending and the loop would not end.
      uint8_t c = In(p.base);
      if (p.receive_count < p.receive_size) {
        data_area_[p.receive_write] = c;
        Advance(p.receive_write, p.receive_start, p.receive_last);
        ++p.receive_count;
      }
    }
    iir = In(p.iir);
  } while (!(iir & kIirNone));
  --service_busy_;
}

void Driver::SerialInterrupt(int port) {
  // A run already going for this port sees the new interrupt through IIR.
  if (!(service_busy_ > 0 && port_being_serviced_ == port)) {
    port_being_serviced_ = port;
    ServicePort(port);
  }
  cpu_.Sti();
  // Sent even when the service was skipped; until then the 8259 holds back this line and those of
  // lower priority.
  SendEoi();
}

void Driver::TimerTick(pc::Regs& regs) {
  cpu_.Sti();
  cpu_.CallHandler(saved_1c_, regs);
  eoi_pending_ = true;
  ++timer_nesting_;
  for (int port : {2, 1}) {
    PortState& p = State(port);
    if (!p.open) continue;
    ++p.ticks_since_service;
    if (timer_nesting_ == 1 && eoi_pending_) {
      // Acknowledge the tick early, once, so the serial interrupt can come in.
      eoi_pending_ = false;
      SendEoi();
    }
    // ServicePort zeroes the count, so a port with regular interrupts does not get here. If the
    // port is busy the count stays, and the next tick tries again.
    if (p.ticks_since_service >= 2) {
      // Keeps a serial interrupt from slipping in between the check and the service run.
      cpu_.Cli();
      if (!(service_busy_ > 0 && port_being_serviced_ == port)) {
        port_being_serviced_ = port;
        ServicePort(port);
      }
      cpu_.Sti();
    }
  }
  --timer_nesting_;
}

void Driver::DosCallFilter(pc::Regs& regs) {
  if (regs.ax == 0x4B00) {
    // Counted before the call because the child runs inside it, and its exit comes through this
    // filter: 0 goes to 1, the child's exit brings it back to 0, and the program's own exit then
    // finds 0.
    ++child_nesting_;
    cpu_.CallHandler(saved_21_, regs);
    // No child started: nothing will end it.
    if (regs.carry && child_nesting_ > 0) --child_nesting_;
    return;
  }
  if (regs.ah() == 0x4C || regs.ah() == 0x00) {
    if (child_nesting_ > 0) {
      --child_nesting_;
    } else {
      // The vectors go back before the exit is passed on, as DOS does not return to a program it
      // has ended.
      RestoreAllVectors();
      vectors_restored_ = true;
    }
    cpu_.CallHandler(saved_21_, regs);
    return;
  }
  // Only the program's own request is dropped and reported as done; a child's goes through to DOS.
  if (regs.ax == 0x251C && child_nesting_ == 0 && !vectors_restored_) {
    regs.carry = false;  // the tick stays ours while the program runs
    return;
  }
  cpu_.CallHandler(saved_21_, regs);
}

void Driver::TerminateFilter(pc::Regs& regs) {
  if (child_nesting_ > 0)
    --child_nesting_;
  else
    RestoreAllVectors();
  cpu_.CallHandler(saved_20_, regs);
}

void Driver::RestoreAllVectors() {
  for (int port : {2, 1}) {
    PortState& p = State(port);
    if (!p.has_saved_vector) continue;
    SetVector(Vector(port), p.saved_vector);
    p.has_saved_vector = false;
  }
  if (dos_vectors_taken_) {
    // Set before the calls below: they still pass through DosCallFilter, which would otherwise
    // swallow the one for 1Ch. Clearing the flags makes a second run change nothing.
    vectors_restored_ = true;
    SetVector(0x1C, saved_1c_);
    SetVector(0x20, saved_20_);
    SetVector(0x21, saved_21_);
    dos_vectors_taken_ = false;
  }
}

}  // namespace serial
