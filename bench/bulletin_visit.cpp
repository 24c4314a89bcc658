// The winners bulletin's cost in one returning player's visit: the two
// showings (at the start and at the closing), each the heading, the caller's
// total stored and the listing sent through the serial driver and the virtual
// 16550 into a socket drained by a fast caller. Bulletins of 100, 10,000 and
// 100,000 players, the caller's record in the middle.
//
// The reference is the listing as the door did it before: every record loaded
// into memory, ordered by exchange passes, every line sent. It is quadratic:
// at 100,000 records one visit takes minutes, so it runs there only when
// LORVO_BENCH_SLOW is set.
//
//   build-bench/bench/bulletin_visit

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "door/door.h"
#include "game/bulletin.h"
#include "game/trivia.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "host/fd_line.h"
#include "host/host_waiter.h"
#include "pc/machine.h"
#include "remote_call.h"
#include "serial/driver.h"

namespace {

constexpr const char* kCaller = "JOHN SMITH";

/// A scratch directory with a bulletin of `players` records, totals from a
/// few hundred values (so that many are equal), the caller's in the middle.
class ScratchBulletin {
 public:
  explicit ScratchBulletin(int players) {
    char path[] = "/tmp/lorvo-bench-bulletin-XXXXXX";
    dir_ = mkdtemp(path) ? path : "/tmp";
    std::string bytes;
    bytes.reserve(static_cast<size_t>(players) * game::kBulletinRecordLength);
    for (int i = 0; i < players; ++i) {
      std::string name = i == players / 2 ? kCaller : "PLAYER " + std::to_string(i);
      double score = static_cast<double>((i * 7919) % 500 * 10);
      bytes += game::BulletinRecordBytes({name, score, "12-01-2026"});
    }
    std::ofstream(dir_ + "/" + game::kBulletinFileName, std::ios::binary) << bytes;
  }
  ~ScratchBulletin() {
    unlink((dir_ + "/" + game::kBulletinFileName).c_str());
    rmdir(dir_.c_str());
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

/// A door with a caller on COM1 whose far end a thread drains.
class DrainedCall {
 public:
  explicit DrainedCall(const std::string& dir) : waiter_(clock_), machine_(clock_, waiter_, dir) {
    std::signal(SIGPIPE, SIG_IGN);
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    line_ = std::make_unique<host::FdLine>(fds_[0], fds_[0], true, host::LineOptions{false});
    machine_.InstallUart(1, *line_);
    machine_.AddHostPart(*line_);
    driver_ = std::make_unique<serial::Driver>(machine_);
    door_ = std::make_unique<door::Door>(machine_, *driver_, "DOORCONF.CFG");
    door_->ctx().CallerName = kCaller;
    door_->ctx().BbsName = "BENCH BBS";
    bench::StartRemoteCall(*door_, clock_);
    reader_ = std::thread([this] {
      char buf[65536];
      while (read(fds_[1], buf, sizeof buf) > 0) {
      }
    });
  }
  ~DrainedCall() {
    machine_.Shutdown();
    shutdown(fds_[1], SHUT_RDWR);
    reader_.join();
    close(fds_[1]);
  }
  door::Door& door() { return *door_; }
  pc::Machine& machine() { return machine_; }

 private:
  int fds_[2] = {-1, -1};
  pc::HostClock clock_;
  host::HostWaiter waiter_;
  pc::Machine machine_;
  std::unique_ptr<host::FdLine> line_;
  std::unique_ptr<serial::Driver> driver_;
  std::unique_ptr<door::Door> door_;
  std::thread reader_;
};

int Players(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

/// One visit's two showings (the start's total, then the closing's), each
/// the heading and then `post`.
template <typename Post>
void TwoShowingsAVisit(benchmark::State& state, Post post) {
  ScratchBulletin bulletin(Players(state));
  DrainedCall call(bulletin.dir());
  game::Trivia trivia(call.door());
  for (auto _ : state) {
    for (double total : {2500.0, 2510.0}) {
      trivia.ShowBulletinHeading();
      post(call, trivia, total);
    }
  }
}

void BM_BulletinVisit(benchmark::State& state) {
  TwoShowingsAVisit(state, [](DrainedCall&, game::Trivia& trivia, double total) {
    trivia.PostScore(total, game::kBulletinFileName);
  });
}

/// The listing as it was before: all records read one by one, the caller's
/// replaced, exchange passes over the whole table, every line shown.
void ListingBefore(door::Door& door, const pc::DosFiles& files, double total) {
  pc::RecordFile file;
  // A bulletin that cannot be held or written would make the figure meaningless.
  if (file.Open(files, game::kBulletinFileName, game::kBulletinRecordLength, false, true) != pc::doserr::kNone)
    std::abort();
  std::vector<game::BulletinRecord> table;
  for (uint32_t k = 1; k <= file.RecordCount(); ++k) table.push_back(game::ParseBulletinRecord(file.Read(k)));
  game::BulletinRecord mine{kCaller, total, "12-01-2026"};
  std::vector<game::BulletinRecord> updated = table;
  size_t at = game::PlaceScore(updated, mine);
  if (file.Write(static_cast<uint32_t>(at + 1), game::BulletinRecordBytes(mine)) != pc::doserr::kNone) std::abort();
  file.Close();
  const size_t count = updated.size();
  for (size_t pass = 0; pass < count; ++pass) {
    bool exchanged = false;
    for (size_t i = 0; i + 1 < count; ++i) {
      if (updated[i].score < updated[i + 1].score) {
        std::swap(updated[i], updated[i + 1]);
        exchanged = true;
      }
    }
    if (!exchanged) break;
  }
  for (const game::BulletinRecord& entry : updated) {
    door.PendingColumn = 15;
    door.Show(game::ShownName(entry.name) + "   " + door::NumberText(entry.score), 0, 1, 11);
  }
}

void BM_BulletinVisitBefore(benchmark::State& state) {
  if (Players(state) > 10000 && !std::getenv("LORVO_BENCH_SLOW")) {
    state.SkipWithError("quadratic: set LORVO_BENCH_SLOW to run it");
    return;
  }
  TwoShowingsAVisit(state, [](DrainedCall& call, game::Trivia&, double total) {
    ListingBefore(call.door(), call.machine().files(), total);
  });
}

BENCHMARK(BM_BulletinVisit)->Arg(100)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletinVisitBefore)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletinVisitBefore)->Arg(10000)->Arg(100000)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
