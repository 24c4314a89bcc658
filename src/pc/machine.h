#pragma once
// The virtual PC the door runs on: memory, CPU, 8259, BIOS, DOS, screen,
// keyboard, clock and random generator, wired to host parts (console, lines).
// No globals: a process may build as many machines as it likes.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/file_system.h"
#include "pc/host_part.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/uart.h"
#include "pc/waiter.h"

namespace pc {

class Machine {
 public:
  /// A machine on the given clock, waiting through `waiter`, whose DOS starts
  /// in `current_directory` on the host's file system.
  Machine(Clock& clock, Waiter& waiter, std::string current_directory);
  /// The same on a file system the caller keeps alive (a test's).
  Machine(Clock& clock, Waiter& waiter, FileSystem& file_system, std::string current_directory);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Memory& memory() { return memory_; }
  Cpu& cpu() { return cpu_; }
  Pic& pic() { return pic_; }
  Bios& bios() { return bios_; }
  Dos& dos() { return dos_; }
  DosFiles& files() { return files_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  KeyboardBuffer& keyboard() { return keyboard_; }
  Clock& clock() { return clock_; }
  Random& random() { return random_; }

  /// Attaches a host part; the machine does not own it.
  void AddHostPart(HostPart& part);

  /// Cables a UART for COM1 (3F8h, IRQ 4) or COM2 (2F8h, IRQ 3) to a line and
  /// records its address in the BIOS data area. An uncabled port reads as 0 there.
  Uart& InstallUart(int com, UartLine& line);
  /// The UART of COM1 or COM2, or nullptr when that port is not wired.
  Uart* uart(int com) { return com == 1 || com == 2 ? uarts_[static_cast<size_t>(com - 1)].get() : nullptr; }

  /// Ends a waiting loop's pass that found nothing to do: the waiter sleeps
  /// until the tick given by WakeAt() (the next whole second when none was
  /// given) or until a host part has news. When a device interrupted during
  /// the pass's own pumping, it only looks. Timer ticks that passed are
  /// delivered, and hardware interrupts are taken.
  void Idle();
  /// The waiting loop's next change comes when the clock reaches `tick` (its
  /// next coming): the next Idle() sleeps no longer. Of several calls before
  /// one Idle() the earliest counts; the Idle() uses it up.
  void WakeAt(uint32_t tick);

  /// Ends the program: DOS's terminate request runs through the vector table
  /// (so whatever is hooked on it runs), then ProgramEnd unwinds to main().
  [[noreturn]] void Terminate(int status);

  /// Asks for an orderly end: the next Idle() throws ShutdownRequest, once.
  /// Safe to call from anywhere but a signal handler (the signal watch calls it).
  void RequestShutdown() { shutdown_requested_ = true; }
  bool shutdown_requested() const { return shutdown_requested_; }
  /// The program has begun its own ending: a shutdown request arriving now
  /// must not start the ending a second time.
  void BeginEnding() { shutdown_delivered_ = true; }
  /// The host hung the lines up (a SIGHUP): waits that no line ends, such as
  /// one for another node's lock, end too.
  void NoteHangUp() { hung_up_ = true; }
  /// The sysop's console lost its terminal (EOF, EIO, a hang-up on it).
  void NoteConsoleHungUp() { console_hung_up_ = true; }
  /// True once the console's terminal or the host hung up: a local call has
  /// lost the only line it had.
  bool console_hung_up() const { return console_hung_up_ || hung_up_; }

  /// Flushes and releases every host part; called once when the program ends.
  void Shutdown();

  uint64_t idle_count() const { return idle_count_; }

 private:
  /// The wiring both constructors share, once DOS's files are in place.
  void PowerOn();
  /// The tick this Idle() waits for.
  uint32_t WakeTick();
  /// Ticks from `now` to the asked moment; 0 once it has come.
  uint32_t WakeTicksLeft(uint32_t now) const;
  void DeliverTicks();
  /// DOS's lock wait on this machine: asleep in the kernel's own wait, so
  /// the lock comes the moment it is let go, which a signal (through the
  /// waiter) cuts short as it ends any wait, for kLockWaitSeconds of the
  /// machine's clock.
  [[nodiscard]] int WaitForLock(File& file, bool exclusive);

  Clock& clock_;
  Waiter& waiter_;
  Memory memory_;
  Cpu cpu_;
  Pic pic_;
  Bios bios_;
  DosFiles files_;
  Dos dos_;
  Screen screen_;
  KeyboardBuffer keyboard_;
  Random random_;
  std::array<std::unique_ptr<Uart>, 2> uarts_;
  std::vector<HostPart*> host_parts_;
  uint32_t last_tick_ = 0;
  // The earliest WakeAt() since the last Idle(), and the tick it was asked at.
  bool wake_asked_ = false;
  uint32_t wake_tick_ = 0;
  uint32_t wake_asked_at_ = 0;
  uint64_t idle_count_ = 0;
  bool shut_down_ = false;
  bool shutdown_requested_ = false;
  bool shutdown_delivered_ = false;
  bool hung_up_ = false;
  bool console_hung_up_ = false;
};

}  // namespace pc
