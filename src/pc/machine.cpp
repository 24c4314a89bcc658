#include "pc/machine.h"

#include <algorithm>
#include <cerrno>

#include "pc/program_end.h"

namespace pc {

namespace {
/// At most this many missed ticks (an hour's) are delivered on one wake-up:
/// every tick of the longest sleep a waiting loop asks for is, but a host
/// that was suspended for a day does not replay them all.
constexpr auto kMaxTicksPerWake = static_cast<uint32_t>(3600 * kTicksPerSecond);
}  // namespace

Machine::Machine(Clock& clock, Waiter& waiter, std::string current_directory)
    : clock_(clock),
      waiter_(waiter),
      cpu_(memory_),
      bios_(cpu_, memory_),
      files_(std::move(current_directory)),
      dos_(cpu_, memory_, files_) {
  PowerOn();
}

Machine::Machine(Clock& clock, Waiter& waiter, FileSystem& file_system, std::string current_directory)
    : clock_(clock),
      waiter_(waiter),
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
  files_.SetLockWait([this](File& file, bool exclusive) { return WaitForLock(file, exclusive); });
}

int Machine::WaitForLock(File& file, bool exclusive) {
  const uint32_t from = clock_.TickOfDay();
  const auto limit = static_cast<uint32_t>(kLockWaitSeconds * kTicksPerSecond);
  // A look first, so that what the door has shown goes out and a signal
  // already noted counts, before the door may sleep in the kernel.
  WakeAt(from);
  Idle();
  for (;;) {
    if (hung_up_) return doserr::kWaitEnded;
    if (file.TryLock(exclusive) != EAGAIN) return doserr::kNone;
    if (TicksBetween(from, clock_.TickOfDay()) >= limit) return doserr::kLockViolation;
    // The kernel hands the lock over the moment its holder lets go. A signal
    // or the waiter's bound cuts the sleep short: a look then takes what the
    // signal brought (a SIGTERM or SIGINT throws ShutdownRequest in Idle(),
    // which ends the call in order; a SIGHUP ends the wait here). A wait that
    // came back at once (a waiter that cannot sleep in a call, a circle of
    // waits) naps a tick before the next try.
    const int slept = waiter_.WaitInCall([&] { return file.WaitLock(exclusive); }, (from + limit) % kTicksPerDay);
    if (slept == 0) return doserr::kNone;
    WakeAt(clock_.TickOfDay() + (slept == EINTR ? 0 : 1));
    Idle();
  }
}

void Machine::AddHostPart(HostPart& part) { host_parts_.push_back(&part); }

Uart& Machine::InstallUart(int com, UartLine& line) {
  static constexpr uint16_t kBase[2] = {0x3F8, 0x2F8};
  static constexpr int kIrq[2] = {4, 3};
  size_t index = com == 2 ? 1 : 0;
  uarts_[index] = std::make_unique<Uart>(kBase[index], pic_, kIrq[index], line);
  cpu_.AttachUart(*uarts_[index]);
  bios_.SetComAddress(static_cast<int>(index) + 1, kBase[index]);
  return *uarts_[index];
}

void Machine::Idle() {
  ++idle_count_;
  uint64_t interrupts = cpu_.hardware_interrupts();
  for (HostPart* part : host_parts_) part->Pump();
  cpu_.DeliverPending();
  // A device that interrupted since the waiting loop last looked has news
  // for it (a byte arrived, the transmitter took more): no sleep this time.
  waiter_.Wait(host_parts_, WakeTick(), cpu_.hardware_interrupts() != interrupts);
  wake_asked_ = false;
  for (HostPart* part : host_parts_) part->Pump();
  DeliverTicks();
  cpu_.DeliverPending();
  if (shutdown_requested_ && !shutdown_delivered_) {
    shutdown_delivered_ = true;
    throw ShutdownRequest{};
  }
}

void Machine::WakeAt(uint32_t tick) {
  uint32_t now = clock_.TickOfDay();
  tick %= kTicksPerDay;
  if (wake_asked_ && TicksBetween(now, tick) >= WakeTicksLeft(now)) return;
  wake_asked_ = true;
  wake_tick_ = tick;
  wake_asked_at_ = now;
}

uint32_t Machine::WakeTicksLeft(uint32_t now) const {
  // The moment may have come while the pass went on: then it is due now.
  uint32_t gone = TicksBetween(wake_asked_at_, now);
  uint32_t wanted = TicksBetween(wake_asked_at_, wake_tick_);
  return gone >= wanted ? 0 : wanted - gone;
}

uint32_t Machine::WakeTick() {
  uint32_t now = clock_.TickOfDay();
  // A loop that gave no moment is woken at the next whole second, when the
  // clock it shows may have changed.
  if (!wake_asked_) return FirstTickOfSecond(TickWholeSeconds(now) + 1);
  return (now + WakeTicksLeft(now)) % kTicksPerDay;
}

void Machine::DeliverTicks() {
  uint32_t now = clock_.TickOfDay();
  uint32_t due = TicksBetween(last_tick_, now);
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
