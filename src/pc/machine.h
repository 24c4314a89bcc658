#pragma once
// The virtual PC the door runs on: memory, CPU, 8259, BIOS, DOS, screen,
// keyboard, clock and random generator, wired to host parts (console, lines).
// No globals: a process may build as many machines as it likes.

#include <array>
#include <functional>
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

namespace pc {

class Machine {
 public:
  /// A machine on the given clock whose DOS starts in `current_directory`
  /// on the host's file system.
  Machine(Clock& clock, std::string current_directory);
  /// The same on a file system the caller keeps alive (a test's).
  Machine(Clock& clock, FileSystem& file_system, std::string current_directory);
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
  Uart* uart(int com) { return com == 1 || com == 2 ? uarts_[com - 1].get() : nullptr; }

  /// Ends a waiting loop's pass that found nothing to do. On the host clock it
  /// blocks until the next whole second or until host input is ready; on a
  /// manual clock it advances time by one tick. Timer ticks that passed are
  /// delivered, and hardware interrupts are taken.
  void Idle();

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

  /// Flushes and releases every host part; called once when the program ends.
  void Shutdown();

  /// Called on every Idle() before time moves on; tests script their callers here.
  std::function<void()> on_idle;

  uint64_t idle_count() const { return idle_count_; }

 private:
  /// Blocks on the host; `look_again` makes it a quick look that does not block.
  void WaitOnHost(bool look_again);
  /// The wiring both constructors share, once DOS's files are in place.
  void PowerOn();
  void DeliverTicks();
  /// DOS's lock wait on this machine: through Idle(), so that a signal ends
  /// it as it ends any wait, and for kLockWaitSeconds of the machine's clock.
  int WaitForLock(int tries);

  Clock& clock_;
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
  std::vector<pollfd> poll_fds_;
  uint32_t last_tick_ = 0;
  uint64_t idle_count_ = 0;
  bool shut_down_ = false;
  bool shutdown_requested_ = false;
  bool shutdown_delivered_ = false;
  bool hung_up_ = false;
  bool look_only_ = false;  // the next Idle() looks at the host without sleeping
  uint32_t lock_wait_from_ = 0;  // the tick a lock wait began at
};

}  // namespace pc
