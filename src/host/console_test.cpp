#include "host/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "host/trace.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "test_waiter.h"

namespace host {
namespace {

/// A console on the slave side of a pseudo-terminal; the test reads what it
/// paints from the master side and types keys there.
class PtyConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, &size), 0);
    slave_name_ = name;
  }
  void TearDown() override {
    console_.reset();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void OpenConsole(const std::string& locale, const std::string& type = "xterm-256color") {
    std::string error;
    console_ = Console::Open(machine_, {slave_name_, type, locale}, error);
    ASSERT_TRUE(console_) << error;
  }

  /// Everything the console sent to the terminal since the last look.
  std::string Received() {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

  /// One pass of a waiting machine: paint, wait for keys or the console's deadline, read.
  void WaitPass() {
    std::vector<pollfd> fds;
    double deadline = console_->PrepareWait(fds);
    int ms = deadline == pc::HostPart::kNoDeadline ? 200 : static_cast<int>(deadline * 1000) + 1;
    poll(fds.data(), fds.size(), ms);
    console_->FinishWait(fds);
  }

  /// Waits (within a bound) until the keyboard buffer holds `count` keys, and takes them.
  std::vector<std::string> TakeKeys(size_t count) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (machine_.keyboard().size() < count && std::chrono::steady_clock::now() < give_up)
      WaitPass();
    std::vector<std::string> keys;
    while (!machine_.keyboard().empty()) keys.push_back(machine_.keyboard().Take());
    return keys;
  }

  /// What the console has sent so far, without waiting for more (it writes before PrepareWait returns).
  std::string ReceivedNow() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while (poll(std::array<pollfd, 1>{pollfd{master_, POLLIN, 0}}.data(), 1, 0) > 0 &&
           (n = read(master_, buf, sizeof buf)) > 0)
      out.append(buf, static_cast<size_t>(n));
    return out;
  }

  /// The pty's window size, as a terminal emulator sets it.
  void SetSize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  pc::ManualClock clock_;
  testing_support::TestWaiter waiter_{clock_};
  pc::Machine machine_{clock_, waiter_, "/"};
  int master_ = -1, slave_ = -1;
  std::string slave_name_;
  std::unique_ptr<Console> console_;
};

// Screen bytes that a terminal would obey if they reached it raw: an OSC title
// change, clear screen, BEL and shift-out; then the shade and the full block.
const std::string kHostileCells = "\x1b]2;owned\x07\x1b[2J\x0e\xb1\xdb";

TEST_F(PtyConsole, PaintsEveryCellAsItsGlyph) {
  OpenConsole("C.UTF-8");
  EXPECT_TRUE(console_->utf8());
  Received();
  machine_.screen().Locate(3, 5);
  machine_.screen().SetColour(12, 0);
  machine_.screen().Write(kHostileCells);
  std::vector<pollfd> fds;
  console_->PrepareWait(fds);
  std::string out = Received();

  EXPECT_NE(out.find("←]2;owned•←[2J♫▒█"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b]"), std::string::npos) << "an OSC sequence reached the terminal";
  EXPECT_EQ(out.find('\x07'), std::string::npos) << "BEL reached the terminal";
  EXPECT_EQ(out.find('\x0e'), std::string::npos) << "SO reached the terminal";
}

TEST_F(PtyConsole, PaintsOnlyChangesAndEverythingAfterAResize) {
  OpenConsole("C.UTF-8");
  machine_.screen().Write("Lorvo Trivia");
  std::vector<pollfd> fds;
  console_->PrepareWait(fds);
  EXPECT_NE(Received().find("Lorvo Trivia"), std::string::npos);

  console_->PrepareWait(fds);
  EXPECT_EQ(Received(), "") << "nothing changed, nothing is sent";

  machine_.screen().Write("!");
  console_->PrepareWait(fds);
  std::string out = Received();
  EXPECT_NE(out.find('!'), std::string::npos);
  EXPECT_EQ(out.find("Lorvo"), std::string::npos) << "unchanged cells are not sent again";

  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  console_->PrepareWait(fds);
  EXPECT_NE(Received().find("Lorvo Trivia!"), std::string::npos) << "a resize repaints everything";
}

// Terminal sizes a pty can report, real or not, from the start and in a storm
// of changes: the console keeps painting the screen through every one.
TEST_F(PtyConsole, AnyTerminalSizeIsSafe) {
  SetSize(65535, 65535);
  OpenConsole("C.UTF-8");
  const std::vector<std::pair<int, int>> sizes = {
      {0, 0},     {1, 1},     {0, 80},   {25, 0},    {32768, 80},  {25, 32768}, {65535, 1},
      {1, 65535}, {2, 3},     {25, 80},  {1000, 1000}, {1001, 999}, {65535, 65535}, {30, 100}};
  std::vector<pollfd> fds;
  char mark = 'a';
  auto paints_after_resize = [&](int rows, int columns) {
    SetSize(rows, columns);
    machine_.screen().Locate(1, 1);
    machine_.screen().Write(std::string(1, mark));
    console_->PrepareWait(fds);
    EXPECT_NE(ReceivedNow().find(mark), std::string::npos) << rows << " x " << columns;
    mark = mark == 'z' ? 'a' : static_cast<char>(mark + 1);
  };
  for (auto [rows, columns] : sizes) paints_after_resize(rows, columns);
  // The storm: tall, ordinary and wide sizes in turn, every one different.
  // (From tall straight to wide ncurses passes through tall and wide at once,
  // a slow step a test need not repeat.)
  for (int i = 0; i < 300; ++i) {
    if (i % 4 == 0) paints_after_resize(32768 + i, 80);
    if (i % 4 == 2) paints_after_resize(25, 65535 - i);
    if (i % 2 == 1) paints_after_resize(24 + i % 7, 80 + i % 50);
  }

  SetSize(25, 80);
  machine_.screen().Write("Lorvo Trivia");
  console_->PrepareWait(fds);
  EXPECT_NE(ReceivedNow().find("Lorvo Trivia"), std::string::npos);
}

// ncurses takes its first size from the terminal or from LINES and COLUMNS;
// whatever they claim, or when neither knows one, the console starts.
TEST_F(PtyConsole, StartsWhateverSizeTheTerminalOrTheEnvironmentClaims) {
  struct Case {
    int rows, columns;
    const char* lines;
    const char* columns_env;
  };
  const Case cases[] = {{65535, 65535, nullptr, nullptr}, {0, 0, "70000", "70000"}, {0, 0, "many", "-3"},
                        {0, 0, nullptr, nullptr},         {40, 120, "70000", "70000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns) + ", LINES " +
                 (c.lines ? c.lines : "unset") + ", COLUMNS " + (c.columns_env ? c.columns_env : "unset"));
    TearDown();
    SetUp();
    SetSize(c.rows, c.columns);
    for (auto [name, value] : {std::pair{"LINES", c.lines}, std::pair{"COLUMNS", c.columns_env}}) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    OpenConsole("C.UTF-8", "linux");  // a type that gives no size of its own
    const char* lines_after = getenv("LINES");
    EXPECT_EQ(std::string(lines_after ? lines_after : "unset"), c.lines ? c.lines : "unset") << "LINES is put back";
    unsetenv("LINES");
    unsetenv("COLUMNS");
    if (!console_) continue;
    machine_.screen().Write("Lorvo Trivia");
    std::vector<pollfd> fds;
    console_->PrepareWait(fds);
    EXPECT_NE(ReceivedNow().find("Lorvo Trivia"), std::string::npos);
  }
}

TEST_F(PtyConsole, ShowsAsciiLookAlikesWithoutUtf8) {
  OpenConsole("C");
  EXPECT_FALSE(console_->utf8());
  Received();
  machine_.screen().Write(kHostileCells + "\xc9\xcd\x82");
  std::vector<pollfd> fds;
  console_->PrepareWait(fds);
  std::string out = Received();
  EXPECT_NE(out.find("<]2;owned.<[2Jd:#+=e"), std::string::npos) << out;
  for (char c : out) ASSERT_LT(static_cast<uint8_t>(c), 0x80) << "a non-ASCII byte was sent";
  EXPECT_EQ(out.find('\x07'), std::string::npos);
}

TEST_F(PtyConsole, TypedKeysReachTheKeyboardDecoded) {
  OpenConsole("C.UTF-8");
  Type("\x1bOSx\x1b[21~\xc3\xa9\r\x1bx");
  std::vector<std::string> keys = TakeKeys(6);
  std::vector<std::string> expected = {pc::ExtendedKey(pc::scan::kF4), "x",
                                       pc::ExtendedKey(pc::scan::kF10), "\x82",
                                       "\r", pc::ExtendedKey(pc::scan::kAltX)};
  EXPECT_EQ(keys, expected);

  Type("\x1b");  // a lone ESC arrives once its time-out has passed
  EXPECT_EQ(TakeKeys(1), std::vector<std::string>{"\x1b"});
}

// What a sysop needs when a key does nothing: the bytes his terminal sent and
// the keys they became (a Shift-F8 is no key the door takes).
TEST_F(PtyConsole, TheTraceTellsEachReadAndTheKeysItGave) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/trace.log";
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;
  OpenConsole("C.UTF-8");
  console_->TraceTo(trace.get());
  Type("\x1b[19~");
  EXPECT_EQ(TakeKeys(1), std::vector<std::string>{pc::ExtendedKey(pc::scan::kF8)});
  Type("\x1b[19;2~");
  WaitPass();
  Type("\x1b");
  EXPECT_EQ(TakeKeys(1), std::vector<std::string>{"\x1b"});
  EXPECT_EQ(testing_support::TraceEvents(path), (std::vector<std::string>{
                                                    R"(console in "\e[19~" keys F8)",
                                                    R"(console in "\e[19;2~" keys none)",
                                                    R"(console in "\e" keys none, more awaited)",
                                                    "console time-out keys Esc",
                                                }));
}

TEST_F(PtyConsole, KeysWaitWhileTheKeyboardBufferIsFull) {
  OpenConsole("C.UTF-8");
  std::string many(pc::KeyboardBuffer::kCapacity + 5, 'k');
  Type(many);
  TakeKeys(pc::KeyboardBuffer::kCapacity);  // takes the first 15
  EXPECT_EQ(TakeKeys(5).size(), 5u) << "the keys after a full buffer are not lost";
}

// The terminal sends no signals: ^\ ^Z and ^V reach the door as keys, and ^C
// goes to the console's listener, even behind a full keyboard buffer.
TEST_F(PtyConsole, ControlKeysAreKeysAndCtrlCAsksForTheEnd) {
  OpenConsole("C.UTF-8");
  int interrupts = 0;
  console_->OnInterrupt([&] { ++interrupts; });
  Type("\x1c\x1a\x16" "a\x03" "b");
  EXPECT_EQ(TakeKeys(5), (std::vector<std::string>{"\x1c", "\x1a", "\x16", "a", "b"}));
  EXPECT_EQ(interrupts, 1);

  const size_t waiting = 2 * pc::KeyboardBuffer::kCapacity;
  Type(std::string(waiting, 'k') + "\x03");
  for (int pass = 0; pass < 5 && interrupts < 2; ++pass) WaitPass();
  EXPECT_EQ(interrupts, 2);
  size_t kept = TakeKeys(pc::KeyboardBuffer::kCapacity).size();
  kept += TakeKeys(pc::KeyboardBuffer::kCapacity).size();
  EXPECT_EQ(kept, waiting) << "the keys before the ^C are all kept";
}

TEST_F(PtyConsole, ShutdownGivesTheTerminalBack) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  OpenConsole("C.UTF-8");
  termios during{};
  ASSERT_EQ(tcgetattr(slave_, &during), 0);
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & IXON, 0u);

  machine_.screen().Write("bye");
  console_->Shutdown();
  EXPECT_NE(Received().find("bye"), std::string::npos) << "the last screen is painted";
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// Giving the terminal back wipes the door's screen where the terminal type
// has an alternate screen: only then is the terminal offered for the last
// screen once more, and never once it went away.
TEST_F(PtyConsole, OffersTheTerminalAfterTheEndWhereItsScreenWasWiped) {
  struct Case {
    const char* type;
    bool hang_up;
    bool offered;
  };
  for (const Case& c : {Case{"xterm-256color", false, true}, Case{"linux", false, false},
                        Case{"xterm-256color", true, false}}) {
    SCOPED_TRACE(std::string(c.type) + (c.hang_up ? ", hung up" : ""));
    TearDown();
    SetUp();
    OpenConsole("C.UTF-8", c.type);
    if (c.hang_up) {
      close(master_);
      master_ = -1;
      WaitPass();
    }
    EXPECT_EQ(machine_.console_hung_up(), c.hang_up) << "the machine knows its console is gone";
    console_->Shutdown();
    std::FILE* terminal = console_->WipedTerminal();
    EXPECT_EQ(terminal != nullptr, c.offered);
    if (!terminal) continue;
    std::fputs("after the end\n", terminal);
    std::fflush(terminal);
    EXPECT_NE(Received().find("after the end"), std::string::npos);
  }
}

TEST(Console, ReportsADeviceThatIsNoTerminal) {
  pc::ManualClock clock;
  testing_support::TestWaiter waiter(clock);
  pc::Machine machine(clock, waiter, "/");
  std::string error;
  EXPECT_FALSE(Console::Open(machine, {"/dev/null", "xterm", ""}, error));
  EXPECT_EQ(error, "/dev/null is not a terminal");
  EXPECT_FALSE(Console::Open(machine, {"/nonexistent/tty", "xterm", ""}, error));
  EXPECT_EQ(error, "cannot open /nonexistent/tty: No such file or directory");
}



}  // namespace
}  // namespace host
