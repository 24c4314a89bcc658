#include "pc/machine.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "pc/program_end.h"

namespace pc {

namespace {
/// At most this many missed ticks are delivered on one wake-up; a host that
/// was suspended for hours does not replay them all.
constexpr uint32_t kMaxTicksPerWake = 40;
/// Milliseconds between two tries at a lock another process holds: 10 at
/// first, as another node holds one for milliseconds, growing to 100 for a
/// node that holds it longer, so a waiting door wakes at most ten times a second.
constexpr long kLockNapMs = 10;
constexpr long kLongestLockNapMs = 100;
}  // namespace

Machine::Machine(Clock& clock, std::string current_directory)
    : clock_(clock),
      cpu_(memory_),
      bios_(cpu_, memory_),
      files_(std::move(current_directory)),
      dos_(cpu_, memory_, files_) {
  PowerOn();
}

Machine::Machine(Clock& clock, FileSystem& file_system, std::string current_directory)
    : clock_(clock),
      cpu_(memory_),
      bios_(cpu_, memory_),
      files_(file_system, std::move(current_directory)),
      dos_(cpu_, memory_, files_) {
  PowerOn();
}

void Machine::PowerOn() {
  cpu_.AttachPic(pic_);
  cpu_.AttachPorts(Pic::kCommandPort, 2, pic_);
  bios_.Install();
  dos_.Install();
  last_tick_ = clock_.TickOfDay();
  memory_.Write32(Bios::kTickCount, last_tick_);
  files_.SetLockWait([this](int tries) { return WaitForLock(tries); });
}

int Machine::WaitForLock(int tries) {
  if (tries == 0) lock_wait_from_ = clock_.TickOfDay();
  if (!clock_.IsManual()) {
    // A short nap, not Idle()'s sleep to the next whole second: another node
    // holds a lock for milliseconds, and doors that all woke at each second
    // would take their turns at it a second apart. A signal cuts it short.
    long nap_ms = std::min(kLockNapMs * (tries + 1), kLongestLockNapMs);
    timespec nap{0, nap_ms * 1000000L};
    nanosleep(&nap, nullptr);
    look_only_ = true;
  }
  // A SIGTERM or SIGINT makes Idle() throw ShutdownRequest, which ends the
  // call in order; a SIGHUP ends the wait here.
  Idle();
  if (hung_up_) return doserr::kWaitEnded;
  uint32_t waited = (clock_.TickOfDay() + kTicksPerDay - lock_wait_from_) % kTicksPerDay;
  if (waited >= static_cast<uint32_t>(kLockWaitSeconds * kTicksPerSecond)) return doserr::kLockViolation;
  return doserr::kNone;
}

void Machine::AddHostPart(HostPart& part) { host_parts_.push_back(&part); }

Uart& Machine::InstallUart(int com, UartLine& line) {
  static constexpr uint16_t kBase[2] = {0x3F8, 0x2F8};
  static constexpr int kIrq[2] = {4, 3};
  int index = com == 2 ? 1 : 0;
  uarts_[index] = std::make_unique<Uart>(kBase[index], pic_, kIrq[index], line);
  cpu_.AttachPorts(kBase[index], 8, *uarts_[index]);
  bios_.SetComAddress(index + 1, kBase[index]);
  return *uarts_[index];
}

void Machine::Idle() {
  ++idle_count_;
  uint64_t interrupts = cpu_.hardware_interrupts();
  for (HostPart* part : host_parts_) part->Pump();
  cpu_.DeliverPending();
  if (on_idle) on_idle();
  if (clock_.IsManual()) {
    static_cast<ManualClock&>(clock_).Advance(1);
  } else {
    // A device that interrupted since the waiting loop last looked has news
    // for it (a byte arrived, the transmitter took more): no sleep this time.
    WaitOnHost(look_only_ || cpu_.hardware_interrupts() != interrupts);
  }
  look_only_ = false;
  for (HostPart* part : host_parts_) part->Pump();
  DeliverTicks();
  cpu_.DeliverPending();
  if (shutdown_requested_ && !shutdown_delivered_) {
    shutdown_delivered_ = true;
    throw ShutdownRequest{};
  }
}

void Machine::WaitOnHost(bool look_again) {
  // Everything a waiting door looks at changes at whole seconds, so sleep to
  // the tick that starts the next whole second unless input comes first.
  double now = clock_.SecondsSinceMidnight();
  uint32_t next_second_tick =
      static_cast<uint32_t>(std::ceil((std::floor(now) + 1.0) * kTicksPerSecond)) % kTicksPerDay;
  double timeout_s = clock_.SecondsUntilTick(next_second_tick);
  poll_fds_.clear();
  for (HostPart* part : host_parts_) timeout_s = std::min(timeout_s, part->PrepareWait(poll_fds_));
  int timeout_ms = timeout_s <= 0 ? 0 : static_cast<int>(std::ceil(timeout_s * 1000.0)) + 1;
  if (timeout_ms > 1100) timeout_ms = 1100;
  if (look_again) timeout_ms = 0;
  int rc = poll(poll_fds_.data(), poll_fds_.size(), timeout_ms);
  if (rc < 0 && errno != EINTR) poll_fds_.clear();
  if (rc <= 0)
    for (pollfd& p : poll_fds_) p.revents = 0;
  for (HostPart* part : host_parts_) part->FinishWait(poll_fds_);
}

void Machine::DeliverTicks() {
  uint32_t now = clock_.TickOfDay();
  uint32_t due = (now + kTicksPerDay - last_tick_) % kTicksPerDay;
  last_tick_ = now;
  if (due > kTicksPerDay / 2) return;  // the host clock stepped back

  if (due > kMaxTicksPerWake) due = kMaxTicksPerWake;
  for (uint32_t i = 0; i < due; ++i) {
    pic_.SetLine(0, true);
    cpu_.DeliverPending();
    pic_.SetLine(0, false);
  }
}

void Machine::Terminate(int status) {
  Regs regs;
  regs.ax = static_cast<uint16_t>(0x4C00 | (status & 0xFF));
  cpu_.Int(0x21, regs);
  throw ProgramEnd{status};
}

void Machine::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  for (HostPart* part : host_parts_) part->Shutdown();
}

}  // namespace pc
