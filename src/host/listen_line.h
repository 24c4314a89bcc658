#pragma once
// A telnet server that takes one caller: bound when the machine is wired, it
// waits for the caller when the door opens the port (the UART raising DTR,
// as a modem answers when the terminal is ready). The wait blocks in poll on
// the listening socket; a hang-up signal ends it without a caller. Carrier is
// the connection.

#include <functional>
#include <memory>
#include <string>

#include "host/fd_line.h"

namespace host {

class ListenLine : public FdLine {
 public:
  /// Binds `address` and `port`. Returns null, with the reason in `error`,
  /// when it cannot. `wake_fd`, when not -1, ends the wait for a caller when
  /// readable.
  [[nodiscard]] static std::unique_ptr<ListenLine> Listen(const std::string& address, const std::string& port,
                                                          LineOptions options, int wake_fd, std::string& error);

  /// When the wake descriptor is readable, `ends` decides whether the wait
  /// for a caller ends (without it, it always does).
  void EndWaitWhen(std::function<bool()> ends) { wake_ends_wait_ = std::move(ends); }

  void ControlLines(uint8_t dtr_rts) override;
  void Shutdown() override;

  /// The port the server is bound to.
  int bound_port() const { return bound_port_; }
  /// True once a caller has connected.
  bool answered() const { return answered_; }

 private:
  ListenLine(pc::UniqueFd listener, int bound_port, LineOptions options, int wake_fd);
  void WaitForCaller();

  pc::UniqueFd listener_;
  int wake_fd_ = -1;
  std::function<bool()> wake_ends_wait_;
  int bound_port_ = 0;
  bool answered_ = false;
  bool waited_ = false;
};

/// Splits "[ADDR:]PORT" (ADDR may be [v6]); false when malformed.
[[nodiscard]] bool SplitListenAddress(const std::string& text, std::string& address, std::string& port);

}  // namespace host
