// The daily challenge's results file: one caller's game (the start, ten
// answers' scores, the end, the boards with his place, last month's board)
// in a month of 10 players and of 100,000, on tmpfs so that the disk's own
// syncs do not hide the file's cost. Flat: the same few records are read and
// written whatever the number of players. The file's size is the counter
// file_kB. BM_DailyGrowth is the start that doubles the players' table: the
// 65,537th newcomer's, whose table of 131,072 records becomes one of 262,144
// (the last growth a month of 100,000 players sees).
//
//   build-bench/bench/daily_month

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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
  ~ScratchMonth() { std::filesystem::remove_all(dir_); }
  pc::DosFiles& files() { return *files_; }
  std::string Path(const std::string& name = daily::MonthFileName(kMonth)) const { return dir_ + "/" + name; }
  double FileKb() const {
    struct stat st {};
    return stat(Path().c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1024 : 0;
  }

 private:
  std::string dir_;
  std::unique_ptr<pc::DosFiles> files_;
};

void BM_DailyGame(benchmark::State& state) {
  ScratchMonth scratch(static_cast<int>(state.range(0)));
  state.counters["file_kB"] = scratch.FileKb();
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

void BM_DailyGrowth(benchmark::State& state) {
  ScratchMonth scratch(static_cast<int>(state.range(0)));
  const std::string kept = scratch.Path("KEPT.DAT");
  std::filesystem::copy_file(scratch.Path(), kept);
  daily::MonthFile month(scratch.files(), kMonth);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(kept, scratch.Path(), std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    int error = 0;
    month.Start("NEWCOMER", 1, true, nullptr, &error);
  }
  state.counters["file_kB"] = scratch.FileKb();
}

BENCHMARK(BM_DailyGrowth)->Arg(65536)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
