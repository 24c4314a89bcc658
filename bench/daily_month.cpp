// The daily challenge's results file: one caller's game (the start, ten
// answers' scores, the end, the boards with his place, last month's board)
// in a month of 10 players and of 100,000, on tmpfs so that the disk's own
// syncs do not hide the file's cost. Flat: the same few records are read and
// written whatever the number of players.
//
//   build-bench/bench/daily_month

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "daily/month_file.h"
#include "pc/dos_files.h"

namespace {

constexpr daily::Month kMonth{2026, 11};

/// A scratch folder holding a month's file with `players` players on the 1st.
class ScratchMonth {
 public:
  explicit ScratchMonth(int players) {
    char path[] = "/dev/shm/lorvo-bench-daily-XXXXXX";
    char fallback[] = "/tmp/lorvo-bench-daily-XXXXXX";
    const char* made = mkdtemp(path);
    dir_ = made ? made : mkdtemp(fallback);
    files_ = std::make_unique<pc::DosFiles>(dir_);
    daily::MonthFile month(*files_, kMonth);
    int error = 0;
    for (int i = 0; i < players; ++i) month.Start("PLAYER " + std::to_string(i), 1, true, nullptr, &error);
  }
  ~ScratchMonth() {
    std::remove((dir_ + "/" + daily::MonthFileName(kMonth)).c_str());
    rmdir(dir_.c_str());
  }
  pc::DosFiles& files() { return *files_; }

 private:
  std::string dir_;
  std::unique_ptr<pc::DosFiles> files_;
};

void BM_DailyGame(benchmark::State& state) {
  ScratchMonth scratch(static_cast<int>(state.range(0)));
  daily::MonthFile month(scratch.files(), kMonth);
  daily::MonthFile last(scratch.files(), {2026, 10});
  unsigned day = 2;
  int caller = 0;
  for (auto _ : state) {
    const std::string name = "CALLER " + std::to_string(caller++);
    int error = 0;
    month.Start(name, day, true, nullptr, &error);
    for (uint16_t score = 10; score <= 100; score += 10) month.Record(name, day, score, score == 100);
    daily::Boards boards;
    month.ReadBoards(day, name, boards);
    std::vector<daily::BoardLine> last_board;
    last.ReadMonthBoard(last_board);
    benchmark::DoNotOptimize(boards);
  }
}

BENCHMARK(BM_DailyGame)->Arg(10)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
