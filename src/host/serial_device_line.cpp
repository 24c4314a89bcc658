/*
 * Drives a real serial device as the caller's line, passing the emulated UART's control lines,
 * speed and format on to it and its modem inputs back. Data goes through FdLine; this class adds
 * the modem lines, whose last known state is kept in modem_bits_. Open sets that state,
 * PollModemLines refreshes it on each Pump, and ModemInputs answers from it without asking the
 * device. A device that cannot report modem lines is still usable, with fixed answers in their
 * place.
 */
#include "host/serial_device_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

struct Speed {
  long bps;
  speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

}  // namespace

// Picks the nearest speed in the table, the slower one on a tie. Divisor 12 gives 9600 exactly;
// divisor 7 gives 16457, which becomes 19200. Divisor 0 is read as 1 to avoid dividing by zero.
speed_t SpeedForDivisor(uint16_t divisor) {
  long bps = 115200 / (divisor == 0 ? 1 : divisor);
  const Speed* best = &kSpeeds[0];
  for (const Speed& s : kSpeeds)
    if (std::labs(s.bps - bps) < std::labs(best->bps - bps)) best = &s;
  return best->code;
}

std::unique_ptr<SerialDeviceLine> SerialDeviceLine::Open(const std::string& path, LineOptions options,
                                                         std::string& error) {
  // O_NONBLOCK keeps open() from waiting for carrier, and O_NOCTTY keeps the device from becoming
  // the process's controlling terminal.
  pc::UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!isatty(fd.get())) {
    error = path + " is not a serial device";
    return nullptr;
  }
  return std::unique_ptr<SerialDeviceLine>(new SerialDeviceLine(std::move(fd), options));
}

SerialDeviceLine::SerialDeviceLine(pc::UniqueFd device, LineOptions options) : FdLine(options) {
  // The plain number is kept because device is empty once it has been moved into Attach.
  const int fd = device.get();
  // Fails on a device without modem lines, such as a pseudo-terminal; the other methods then skip
  // them.
  has_modem_lines_ = ioctl(fd, TIOCMGET, &modem_bits_) == 0;
  Attach(std::move(device));
  // The modem answers for the line: no hang-up from the kernel on DCD, and
  // the port keeps its modem lines when closed.
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= static_cast<tcflag_t>(~HUPCL);
    tcsetattr(fd, TCSANOW, &t);
  }
}

uint8_t SerialDeviceLine::ModemInputs() {
  if (!has_modem_lines_) return LineEndpoint::ModemInputs();
  uint8_t inputs = 0;
  if (modem_bits_ & TIOCM_CTS) inputs |= pc::uart::kMsrCts;
  if (modem_bits_ & TIOCM_DSR) inputs |= pc::uart::kMsrDsr;
  if (modem_bits_ & TIOCM_RNG) inputs |= pc::uart::kMsrRi;
  // Carrier needs both the device's signal and a line that is still up, so DCD drops once the
  // connection is lost, whatever the cached bits say.
  if ((modem_bits_ & TIOCM_CAR) && carrier()) inputs |= pc::uart::kMsrDcd;
  return inputs;
}

void SerialDeviceLine::PollModemLines() {
  if (!has_modem_lines_ || write_fd() < 0) return;
  int bits = 0;
  if (ioctl(write_fd(), TIOCMGET, &bits) != 0) return;
  // Notify is called only on a change, not on every look.
  if (bits == modem_bits_) return;
  modem_bits_ = bits;
  Notify();
}

void SerialDeviceLine::Pump() {
  FdLine::Pump();
  PollModemLines();
}

double SerialDeviceLine::PrepareWait(std::vector<pollfd>& fds) {
  double deadline = FdLine::PrepareWait(fds);
  // The modem lines raise no poll() event: a lost DCD is seen by looking,
  // once a second while the call lasts.
  if (has_modem_lines_ && carrier()) deadline = std::min(deadline, kModemLinesLookSeconds);
  return deadline;
}

// Reports DTR and RTS as the device had them when last read, or both as on when it cannot tell.
uint8_t SerialDeviceLine::PowerOnControlLines() {
  if (!has_modem_lines_) return pc::uart::kMcrDtr | pc::uart::kMcrRts;
  uint8_t bits = 0;
  if (modem_bits_ & TIOCM_DTR) bits |= pc::uart::kMcrDtr;
  if (modem_bits_ & TIOCM_RTS) bits |= pc::uart::kMcrRts;
  return bits;
}

void SerialDeviceLine::ControlLines(uint8_t dtr_rts) {
  if (!has_modem_lines_ || write_fd() < 0) return;
  // The current bits are read first because TIOCMSET replaces the whole set; only DTR and RTS may
  // change here.
  int bits = 0;
  if (ioctl(write_fd(), TIOCMGET, &bits) != 0) return;
  bits &= ~(TIOCM_DTR | TIOCM_RTS);
  if (dtr_rts & pc::uart::kMcrDtr) bits |= TIOCM_DTR;
  if (dtr_rts & pc::uart::kMcrRts) bits |= TIOCM_RTS;
  ioctl(write_fd(), TIOCMSET, &bits);
}

// Divisor 12 with lcr 0x1A, for example, sets 9600 bps, 7 data bits, even parity and one stop bit.
void SerialDeviceLine::LineFormat(uint16_t divisor, uint8_t lcr) {
  if (divisor == 0 || write_fd() < 0) return;  // not yet programmed
  termios t{};
  if (tcgetattr(write_fd(), &t) != 0) return;
  speed_t speed = SpeedForDivisor(divisor);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // The old format bits must be cleared first, since the lines below only add bits; the other
  // flags, such as CLOCAL from the constructor, stay.
  t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR));
  t.c_cflag |= kSizes[lcr & pc::uart::kLcrWordLength];
  if (lcr & pc::uart::kLcrStopBits) t.c_cflag |= CSTOPB;
  if (lcr & pc::uart::kLcrParity) {
    t.c_cflag |= PARENB;
    // Odd without EPS, even with it; SP fixes the bit: mark without EPS, space with it.
    if (!(lcr & pc::uart::kLcrEvenParity)) t.c_cflag |= PARODD;
    if (lcr & pc::uart::kLcrStickParity) t.c_cflag |= CMSPAR;
  }
  tcsetattr(write_fd(), TCSANOW, &t);
}

}  // namespace host
