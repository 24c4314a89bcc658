#pragma once
// A line on a serial device (/dev/ttyS0, /dev/ttyUSB0) or a pty path. The
// UART's divisor and line control set the device's speed and format; MCR's
// DTR and RTS drive its modem lines, and DCD, CTS, DSR and RI come back from
// them into MSR. A pty has no modem lines: it has carrier while its other
// side is open.

#include <memory>
#include <string>

#include "host/fd_line.h"

namespace host {

class SerialDeviceLine : public FdLine {
 public:
  /// How often the modem lines are read while the door sleeps.
  static constexpr double kModemLinesLookSeconds = 1.0;

  /// Opens the device. Returns null, with the reason in `error`, when it
  /// cannot be opened or is not a terminal.
  [[nodiscard]] static std::unique_ptr<SerialDeviceLine> Open(const std::string& path, LineOptions options,
                                                              std::string& error);

  uint8_t ModemInputs() override;
  void ControlLines(uint8_t dtr_rts) override;
  void LineFormat(uint16_t divisor, uint8_t lcr) override;
  uint8_t PowerOnControlLines() override;
  void Pump() override;
  double PrepareWait(std::vector<pollfd>& fds) override;

  /// The device has modem lines (a pty has none).
  bool has_modem_lines() const { return has_modem_lines_; }

 private:
  SerialDeviceLine(pc::UniqueFd fd, LineOptions options);
  /// Reads the modem lines; tells the UART when they moved.
  void PollModemLines();

  bool has_modem_lines_ = false;
  int modem_bits_ = 0;
};

/// The termios speed nearest a UART divisor (115200 / divisor bit/s).
speed_t SpeedForDivisor(uint16_t divisor);

}  // namespace host
