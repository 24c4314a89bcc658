#pragma once
// A terminal for the built door's local console (LORVO_LOCAL=device()): a pty
// of 80x25 whose other side the test holds. Everything the console writes is
// read at once by a thread of its own, so that painting never waits.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class PtyConsole {
 public:
  PtyConsole();
  ~PtyConsole();
  PtyConsole(const PtyConsole&) = delete;
  PtyConsole& operator=(const PtyConsole&) = delete;

  /// The pty's path, for LORVO_LOCAL.
  const std::string& device() const { return device_; }
  /// The settings that make the console paint UTF-8 glyphs on an xterm.
  static std::vector<std::pair<std::string, std::string>> Environment();
  /// Types keys at the console.
  void Type(const std::string& keys) const;
  /// Sets the terminal's size, as a terminal emulator does when its window
  /// changes (the door, not in the pty's session, gets no SIGWINCH from it).
  void Resize(int rows, int columns) const;
  /// Every byte the console wrote so far.
  std::string Output() const;
  /// Closes the terminal's side, as a terminal emulator's window closing does:
  /// the door's side then reads EIO and hangs up.
  void HangUp();
  /// Waits until the console's output, from byte `from` on, holds the text.
  bool WaitFor(const std::string& text, double seconds = 20, size_t from = 0) const;

 private:
  struct Reader;
  int master_ = -1;
  int slave_ = -1;
  std::string device_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace testing_support
