#pragma once
// The sysop's local console: shows the machine's screen model on a real
// terminal through ncurses and gives the terminal's keys to the machine's
// keyboard buffer.
//
// The screen model is the truth; the console paints what changed since its last
// paint, only when something did, and everything after the terminal was
// resized. Every cell goes out as its glyph (UTF-8 when the locale's character
// set is UTF-8, else a plain-ASCII look-alike), so nothing on the screen can
// reach the terminal as a control character or an escape sequence.
//
// Keys are read by the console itself, without waiting, from the terminal and
// decoded by a KeyDecoder. The console never wakes the machine on its own: it
// asks for a look only while a lone ESC waits for its time-out.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/key_decoder.h"
#include "pc/host_part.h"
#include "pc/screen.h"

struct screen;  // ncurses' SCREEN

namespace pc {
class Machine;
}

namespace host {

class Trace;

class Console : public pc::HostPart {
 public:
  struct Settings {
    /// The terminal device; /dev/tty is the controlling terminal.
    std::string device = "/dev/tty";
    /// The terminal type; empty for the one TERM names.
    std::string terminal_type;
    /// The locale whose character set decides between UTF-8 and ASCII; empty for the environment's.
    std::string locale;
  };

  /// Opens the terminal and takes it over. Returns null, with the reason in
  /// `error`, when the device cannot be opened, is not a terminal, or its type
  /// is unknown or cannot address the cursor.
  [[nodiscard]] static std::unique_ptr<Console> Open(pc::Machine& machine, const Settings& settings,
                                                     std::string& error);
  /// Checks, without taking the terminal over, what Open will need: the device
  /// opens, is a terminal, and its type is known and can place the cursor.
  [[nodiscard]] static bool Check(const Settings& settings, std::string& error);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Pump() override;
  double PrepareWait(std::vector<pollfd>& fds) override;
  void FinishWait(const std::vector<pollfd>& fds) override;
  /// Paints a last time and gives the terminal back as it was found.
  void Shutdown() override;
  /// After Shutdown: the terminal, when giving it back wiped the door's screen
  /// from it (the terminal type has an alternate screen), so that the program
  /// can show the last screen there once more; null otherwise, or when the
  /// terminal went away. Where the terminal's alternate screen is off, the
  /// door's screen was cleared before the end, so it shows once all the same.
  std::FILE* WipedTerminal() const;
  /// The terminal's rows, as last seen.
  int rows() const { return rows_; }

  /// The most rows and columns the console tells ncurses of, whatever the
  /// terminal reports: beyond any real terminal, well within ncurses' limits.
  static constexpr int kMaxSide = 1000;

  /// Keys decoded while the keyboard buffer is full, held before the console
  /// stops reading (the terminal's own queue then holds what follows).
  static constexpr size_t kMaxWaitingKeys = 1024;

  /// ^C at the console calls `listener` instead of reaching the keyboard: the
  /// terminal sends no signals while the console has it (it would send them to
  /// every process in its foreground, or to none of the door's).
  void OnInterrupt(std::function<void()> listener) { on_interrupt_ = std::move(listener); }

  /// Tells `trace` of each read from the terminal and the keys decoded from it.
  void TraceTo(Trace* trace) { trace_ = trace; }

  /// Paints what changed, if anything did (everything after a resize).
  void Paint();
  /// True when glyphs go out as UTF-8, false for the ASCII look-alikes.
  bool utf8() const { return utf8_; }

 private:
  enum class Colours { kNone, kEight, kSixteen };
  using Clock = std::chrono::steady_clock;

  explicit Console(pc::Machine& machine);
  [[nodiscard]] bool Start(const Settings& settings, std::string& error);
  /// Opens the terminal twice: for reading without waiting, and for painting.
  [[nodiscard]] bool OpenTerminal(const std::string& device, std::string& error);
  /// The locale whose character set chooses between UTF-8 and ASCII glyphs.
  [[nodiscard]] bool TakeLocale(const std::string& locale, std::string& error);
  /// ncurses on the terminal, of a type that can place the cursor.
  [[nodiscard]] bool StartCurses(const std::string& type, std::string& error);
  /// The terminal's modes for the door: keys at once, no echo, no signal keys.
  void TakeModes();
  /// The terminal type the settings name, else TERM's; empty when neither does.
  static std::string TerminalType(const Settings& settings);
  /// True when the terminal set up last has that terminfo string (console_check.cpp).
  static bool HasTerminfoString(const char* capability);
  void SetUpColours();
  void SetUpGlyphs();
  /// Follows the terminal's size; true when it changed.
  bool FollowSize();
  void PaintCell(int row, int column, const pc::Screen::Cell& cell);
  void ReadKeys();
  /// Queues decoded keys for the keyboard buffer; ^C goes to the interrupt listener.
  void TakeKeys(const std::vector<std::string>& keys);
  void DeliverKeys();
  /// The terminal went away: stop painting and reading, as with no console.
  void Lose();
  void EndCurses();
  void Release();

  pc::Machine& machine_;
  int read_fd_ = -1;  // non-blocking, ours alone; owned by in_
  int write_fd_ = -1;  // owned by out_
  struct FileCloser {
    void operator()(std::FILE* f) const;
  };
  std::unique_ptr<std::FILE, FileCloser> in_, out_;
  ::screen* term_ = nullptr;
  std::string saved_locale_;
  bool utf8_ = false;
  bool lost_ = false;
  bool ended_ = false;
  bool alternate_screen_ = false;  // the terminal type switches screens for curses
  Colours colours_ = Colours::kNone;
  std::array<wchar_t, 256> glyphs_{};

  // What the terminal shows, as last painted.
  std::array<std::array<pc::Screen::Cell, pc::Screen::kColumns>, pc::Screen::kRows> painted_{};
  uint64_t painted_version_ = 0;
  bool painted_cursor_visible_ = true;
  bool repaint_all_ = true;
  int rows_ = 0, columns_ = 0;  // the terminal's size

  KeyDecoder decoder_;
  std::deque<std::string> keys_;  // decoded, waiting for room in the keyboard buffer
  std::function<void()> on_interrupt_;
  Trace* trace_ = nullptr;  // null: no trace
  Clock::time_point last_input_{};
  size_t poll_index_ = SIZE_MAX;  // our entry in the poll set, if we asked to be woken
};

}  // namespace host
