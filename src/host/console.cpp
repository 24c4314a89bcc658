#include "host/console.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "host/trace.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/unique_fd.h"

namespace host {

namespace {

constexpr std::chrono::milliseconds kEscapeTimeout{KeyDecoder::kEscapeTimeoutMs};
constexpr char kInterruptKey[] = "\x03";  // ^C

/// The curses colour of a PC colour 0-15 (the PC counts blue as 1, curses red).
short CursesColour(int pc_colour) {
  constexpr short kBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(kBase[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0));
}

/// The colour pair of foreground on background, with `per_row` foregrounds.
/// Pair 0 is always grey on black in curses, so grey on black takes pair 0 and
/// black on black the pair grey on black would have had.
short PairOf(int fg, int bg, int per_row) {
  int pair = bg * per_row + fg;
  if (pair == 7) return 0;
  if (pair == 0) return 7;
  return static_cast<short>(pair);
}

/// True when the environment names a UTF-8 locale, even one this host lacks.
bool EnvironmentWantsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string v = value;
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
  }
  return false;
}

std::string ErrnoText() { return std::strerror(errno); }

/// A positive number from the environment, or 0.
int EnvironmentSize(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 ? static_cast<int>(std::min<long>(value, Console::kMaxSide)) : 0;
}

/// Holds LINES and COLUMNS at the terminal's size, clamped, while newterm
/// takes its first size from them, and then puts them back as they were. The
/// size is the terminal's own, else what LINES and COLUMNS say, else the PC's
/// 25 x 80.
class StartingSize {
 public:
  explicit StartingSize(int fd) {
    winsize size{};
    int rows = 0, columns = 0;
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) {
      rows = size.ws_row;
      columns = size.ws_col;
    } else {
      rows = EnvironmentSize("LINES");
      columns = EnvironmentSize("COLUMNS");
    }
    Set("LINES", rows ? rows : pc::Screen::kRows, lines_);
    Set("COLUMNS", columns ? columns : pc::Screen::kColumns, columns_);
  }
  ~StartingSize() {
    Restore("LINES", lines_);
    Restore("COLUMNS", columns_);
  }
  StartingSize(const StartingSize&) = delete;
  StartingSize& operator=(const StartingSize&) = delete;

 private:
  static void Set(const char* name, int value, std::optional<std::string>& saved) {
    if (const char* old = std::getenv(name)) saved = old;
    setenv(name, std::to_string(std::clamp(value, 1, Console::kMaxSide)).c_str(), 1);
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved)
      setenv(name, saved->c_str(), 1);
    else
      unsetenv(name);
  }
  std::optional<std::string> lines_, columns_;
};

}  // namespace

void Console::FileCloser::operator()(std::FILE* f) const { std::fclose(f); }

Console::Console(pc::Machine& machine) : machine_(machine) {}

Console::~Console() { Release(); }

std::unique_ptr<Console> Console::Open(pc::Machine& machine, const Settings& settings,
                                       std::string& error) {
  std::unique_ptr<Console> console(new Console(machine));
  if (!console->Start(settings, error)) return nullptr;
  return console;
}

bool Console::Start(const Settings& settings, std::string& error) {
  if (!OpenTerminal(settings.device, error) || !TakeLocale(settings.locale, error)) return false;
  std::string type = TerminalType(settings);
  if (type.empty()) {
    error = "the terminal type is not set (TERM is empty)";
    return false;
  }
  if (!StartCurses(type, error)) return false;
  TakeModes();
  SetUpColours();
  SetUpGlyphs();
  return true;
}

bool Console::OpenTerminal(const std::string& device, std::string& error) {
  // O_NONBLOCK also keeps open() from waiting for a serial line's carrier.
  pc::UniqueFd reader(open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!reader) {
    error = "cannot open " + device + ": " + ErrnoText();
    return false;
  }
  if (!isatty(reader.get())) {
    error = device + " is not a terminal";
    return false;
  }
  // Painting goes through a descriptor of its own that blocks, so that no
  // output is lost when the terminal is slow to take it.
  pc::UniqueFd writer(open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!writer || fcntl(writer.get(), F_SETFL, fcntl(writer.get(), F_GETFL) & ~O_NONBLOCK) < 0) {
    error = "cannot open " + device + " for writing: " + ErrnoText();
    return false;
  }
  // The streams own the descriptors once they exist.
  in_.reset(fdopen(reader.get(), "r"));
  if (in_) read_fd_ = reader.Release();
  out_.reset(fdopen(writer.get(), "w"));
  if (out_) write_fd_ = writer.Release();
  if (!in_ || !out_) {
    error = "cannot use " + device + ": " + ErrnoText();
    return false;
  }
  return true;
}

bool Console::TakeLocale(const std::string& locale, std::string& error) {
  saved_locale_ = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, locale.c_str())) {
    if (!locale.empty()) {
      error = "the locale " + locale + " is not available";
      return false;
    }
    // The environment asks for a UTF-8 locale this host lacks: its character set is still there.
    if (EnvironmentWantsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  return true;
}

bool Console::StartCurses(const std::string& type, std::string& error) {
  // Left to itself ncurses takes whatever size the terminal, or LINES and
  // COLUMNS, claim: newterm gets the clamped size, and ncurses does not follow
  // SIGWINCH itself (the console follows the size on its own, clamped).
  struct sigaction winch {};
  if (sigaction(SIGWINCH, nullptr, &winch) == 0 && winch.sa_handler == SIG_DFL) signal(SIGWINCH, SIG_IGN);
  {
    StartingSize size(write_fd_);
    term_ = newterm(type.c_str(), out_.get(), in_.get());
  }
  if (!term_) {
    error = "the terminal type " + type + " is not known";
    return false;
  }
  set_term(term_);
  if (!HasTerminfoString("cup")) {
    error = "the terminal type " + type + " cannot place the cursor";
    return false;
  }
  alternate_screen_ = HasTerminfoString("smcup");
  return true;
}

void Console::TakeModes() {
  cbreak();  // keys come at once
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  typeahead(-1);  // the console reads the keys itself; never hold a paint back for them
  // Every key is a key: ^S must not freeze the sysop's screen, and with it the
  // door; ^\ and ^Z must neither kill nor stop it, ^V quotes nothing; ^C comes
  // as a key too and is turned into the orderly end (see OnInterrupt), so it
  // reaches this door alone, whichever terminal the console is on.
  termios modes{};
  if (tcgetattr(write_fd_, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
    tcsetattr(write_fd_, TCSANOW, &modes);
    def_prog_mode();
  }
}

void Console::SetUpColours() {
  colours_ = Colours::kNone;
  if (!has_colors() || start_color() != OK) return;
  int per_row;
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    per_row = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    per_row = 8;  // colours 8-15 become bold
  } else {
    return;
  }
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < per_row; ++fg) {
      short pair = PairOf(fg, bg, per_row);
      if (pair != 0) init_pair(pair, CursesColour(fg), CursesColour(bg));
    }
  }
  colours_ = per_row == 16 ? Colours::kSixteen : Colours::kEight;
}

void Console::SetUpGlyphs() {
  for (size_t byte = 0; byte < glyphs_.size(); ++byte) {
    auto b = static_cast<uint8_t>(byte);
    auto glyph = static_cast<wchar_t>(pc::Cp437ToUnicode(b));
    // A glyph the locale cannot show in one column would shift the rest of the row.
    glyphs_[byte] = utf8_ && wcwidth(glyph) == 1 ? glyph : static_cast<wchar_t>(pc::Cp437ToAscii(b));
  }
}

bool Console::FollowSize() {
  winsize size{};
  int rows = rows_, columns = columns_;
  if (ioctl(write_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  } else if (rows_ == 0) {
    rows = LINES;  // no size known yet: the terminal type's own
    columns = COLS;
  }
  // ncurses keeps sizes in shorts and a cell array per window: a terminal
  // claiming more than any real one has is painted as if it had kMaxSide.
  rows = std::clamp(rows, 1, kMaxSide);
  columns = std::clamp(columns, 1, kMaxSide);
  if (rows == rows_ && columns == columns_ && rows == LINES && columns == COLS) return false;
  rows_ = rows;
  columns_ = columns;
  resizeterm(rows_, columns_);
  return true;
}

void Console::Paint() {
  if (!term_ || lost_ || ended_) return;
  set_term(term_);
  const pc::Screen& screen = machine_.screen();
  bool all = FollowSize() || repaint_all_;
  if (!all && screen.version() == painted_version_ &&
      screen.cursor_visible() == painted_cursor_visible_)
    return;

  if (all) {
    werase(stdscr);
    clearok(curscr, TRUE);  // the terminal may hold anything after a resize
  }
  int rows = std::min(pc::Screen::kRows, rows_);
  int columns = std::min(pc::Screen::kColumns, columns_);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const pc::Screen::Cell& cell = screen.At(r + 1, c + 1);
      pc::Screen::Cell& painted = painted_[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (!all && cell == painted) continue;
      PaintCell(r, c, cell);
      painted = cell;
    }
  }

  int row = screen.Row() - 1, column = screen.Column() - 1;
  bool show = screen.cursor_visible() && row < rows_ && column < columns_;
  curs_set(show ? 1 : 0);
  if (show) wmove(stdscr, row, column);
  wnoutrefresh(stdscr);
  doupdate();

  painted_version_ = screen.version();
  painted_cursor_visible_ = screen.cursor_visible();
  repaint_all_ = false;
}

void Console::PaintCell(int row, int column, const pc::Screen::Cell& cell) {
  int fg = cell.fg & 15;
  int bg = cell.bg & 7;
  attr_t attrs = (cell.fg & 16) ? A_BLINK : A_NORMAL;
  wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
  short pair = 0;
  switch (colours_) {
    case Colours::kSixteen:
      pair = PairOf(fg, bg, 16);
      break;
    case Colours::kEight:
      pair = PairOf(fg & 7, bg, 8);
      if (fg >= 8) attrs |= A_BOLD;
      break;
    case Colours::kNone:
      if (fg >= 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      if (fg == 0 && bg == 0) text[0] = L' ';  // black on black shows nothing
      break;
  }
  cchar_t glyph;
  setcchar(&glyph, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &glyph);  // the bottom-right cell reports ERR, yet is written
}

void Console::Pump() { DeliverKeys(); }

double Console::PrepareWait(std::vector<pollfd>& fds) {
  Paint();
  poll_index_ = SIZE_MAX;
  if (!term_ || lost_ || ended_) return kNoDeadline;
  DeliverKeys();
  // While the keyboard buffer is full the console reads on, so that a ^C
  // behind the waiting keys still ends the call; past kMaxWaitingKeys the
  // terminal keeps the keys that follow.
  if (keys_.size() >= kMaxWaitingKeys) return kNoDeadline;
  poll_index_ = fds.size();
  fds.push_back(pollfd{read_fd_, POLLIN, 0});
  if (!decoder_.Pending()) return kNoDeadline;
  std::chrono::duration<double> left = kEscapeTimeout - (Clock::now() - last_input_);
  return std::max(0.0, left.count());
}

void Console::FinishWait(const std::vector<pollfd>& fds) {
  size_t index = poll_index_;
  poll_index_ = SIZE_MAX;
  if (!term_ || lost_ || ended_) return;
  if (index >= fds.size() || fds[index].fd != read_fd_) return;  // not polled this time

  short events = fds[index].revents;
  bool got_bytes = false;
  if (events & POLLIN) {
    char bytes[256];
    ssize_t n = read(read_fd_, bytes, sizeof bytes);
    if (n > 0) {
      got_bytes = true;
      last_input_ = Clock::now();
      std::vector<std::string> keys;
      std::string_view read_bytes(bytes, static_cast<size_t>(n));
      decoder_.Feed(read_bytes, keys);
      if (trace_) trace_->ConsoleRead(read_bytes, keys, decoder_.Pending());
      TakeKeys(keys);
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      Lose();  // EOF, EIO: the terminal is gone
      return;
    }
  }
  if (!got_bytes && (events & (POLLHUP | POLLERR | POLLNVAL))) {
    Lose();
    return;
  }
  if (!got_bytes && decoder_.Pending() && Clock::now() - last_input_ >= kEscapeTimeout) {
    std::vector<std::string> keys;
    decoder_.Flush(keys);
    if (trace_) trace_->ConsoleRead({}, keys, false);
    TakeKeys(keys);
  }
  DeliverKeys();
}

void Console::TakeKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (key == kInterruptKey && on_interrupt_)
      on_interrupt_();
    else
      keys_.push_back(key);
  }
}

void Console::DeliverKeys() {
  while (!keys_.empty() && machine_.keyboard().Push(keys_.front())) keys_.pop_front();
}

void Console::Lose() {
  // The sysop's terminal hung up: the door goes on for a caller on a line,
  // unseen, and a local call ends as a lost carrier ends a call.
  lost_ = true;
  keys_.clear();
  machine_.NoteConsoleHungUp();
}

void Console::Shutdown() {
  if (ended_) return;
  Paint();
  // A terminal whose alternate screen is off keeps the door's screen, which
  // the program shows again after the end: clear it, so it shows once.
  if (term_ && !lost_ && alternate_screen_) {
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
  }
  EndCurses();
  ended_ = true;
}

std::FILE* Console::WipedTerminal() const {
  return ended_ && !lost_ && alternate_screen_ ? out_.get() : nullptr;
}

void Console::EndCurses() {
  if (term_) {
    set_term(term_);
    endwin();
    delscreen(term_);
    term_ = nullptr;
  }
  if (!saved_locale_.empty()) {
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
    saved_locale_.clear();
  }
}

void Console::Release() {
  EndCurses();
  in_.reset();
  out_.reset();
  read_fd_ = write_fd_ = -1;
}

}  // namespace host
