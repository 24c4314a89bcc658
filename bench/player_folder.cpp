// A player's file work in a visit, in a door folder of 100, 10,000 and
// 1,000,000 player files: the choice of the caller's file, and then for a
// new player the file made, for a returning one his total added; the
// start-up's sweep of what interrupted doors left in the folder; and the
// whole visit's file work, the sweep included. Each runs as the door runs
// now (the files made beside the player files go into the folder's folder
// of their own, which the first start made) and as before (no such folder:
// a file holds its name, so they go beside the player files and the sweep
// reads the whole folder). The figure is the CPU time per visit beside the
// same among 100 files (the wall time is mostly the disk's sync of the
// file, which varies by tens of milliseconds on a shared disk), and the
// memory the work added. Among 10,000 a new name's other spellings are
// asked for already, where among 100 the folder is read: from there on the
// figure is flat.
//
//   build-bench/bench/player_folder
//
// Making the folder of a million files takes a while; it is made once, on
// the host's file system under /tmp, and removed at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/player_file.h"
#include "pc/dos_files.h"

namespace {

/// A field of /proc/self/status in kB (VmRSS, VmHWM).
long StatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == field + ":") {
      in >> value;
      return value;
    }
  }
  return 0;
}

/// The memory a benchmark's work adds: the peak is set back to what the
/// process holds now (clear_refs 5), and read again at the end.
class MemoryAdded {
 public:
  MemoryAdded() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_kb_ = StatusKb("VmRSS");
  }
  double Kb() const { return static_cast<double>(StatusKb("VmHWM") - start_kb_); }

 private:
  long start_kb_ = 0;
};

/// A folder of `players` player files named as the door names them.
class PlayerFolder {
 public:
  explicit PlayerFolder(int players) {
    char path[] = "/tmp/lorvo-bench-players-XXXXXX";
    dir_ = mkdtemp(path) ? path : "/tmp";
    std::string bytes = game::PlayerRecordBytes("SOMEONE") + game::PlayerRecordBytes("12-01-2026") +
                        game::PlayerRecordBytes("120");
    for (int i = 0; i < players; ++i) {
      std::string name = game::PlayerFileName(Caller(i));
      names_.push_back(name);
      int fd = open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) continue;
      if (write(fd, bytes.data(), bytes.size()) < 0) perror("write");
      close(fd);
    }
    // A board's player files went to the disk long before a visit: the
    // kernel's writeback of the ones just made is no part of one.
    int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0 && syncfs(folder) != 0) perror("syncfs");
    if (folder >= 0) close(folder);
  }
  ~PlayerFolder() {
    for (const std::string& name : names_) unlink((dir_ + "/" + name).c_str());
    ClearOwnFolder();
    rmdir(dir_.c_str());
  }
  /// The folder as a door's start leaves it: with its folder of its own for
  /// the files made beside the player files, or where none can be.
  void Prepare(bool own_folder) {
    ClearOwnFolder();
    if (!own_folder) close(open(OwnFolder().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    pc::DosFiles(dir_).RemoveStaleTemporaries();
  }
  const std::string& dir() const { return dir_; }
  /// The caller whose file is number i: a file name is the first three and
  /// the last two characters of the name, here i's five base-36 digits (the
  /// first is 0 below 36^4, so no such file is "NEW CALLER"'s NEWER.DAT).
  static std::string Caller(int i) {
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string d(5, '0');
    for (int k = 4; k >= 0; --k, i /= 36) d[static_cast<size_t>(k)] = digits[i % 36];
    return d.substr(0, 3) + " PLAYER " + d.substr(3);
  }

 private:
  std::string OwnFolder() const { return dir_ + "/" + std::string(pc::kTemporaryFolder); }
  void ClearOwnFolder() const {
    unlink(OwnFolder().c_str());
    rmdir(OwnFolder().c_str());
  }

  std::string dir_;
  std::vector<std::string> names_;
};

/// One folder of each size for the whole run.
PlayerFolder& Folder(int players) {
  static std::map<int, std::unique_ptr<PlayerFolder>> folders;
  auto& folder = folders[players];
  if (!folder) folder = std::make_unique<PlayerFolder>(players);
  return *folder;
}

/// The file work a visit does before and after the game for one caller;
/// with `start_up` the start's sweep too. The benchmark's arguments: the
/// number of player files, and 1 for the folder of their own, 0 for none.
void PlayerVisit(benchmark::State& state, bool returning, bool start_up) {
  int players = static_cast<int>(state.range(0));
  PlayerFolder& folder = Folder(players);
  folder.Prepare(state.range(1) != 0);
  pc::DosFiles files(folder.dir());
  std::string caller = returning ? PlayerFolder::Caller(players / 2) : "NEW CALLER";
  MemoryAdded memory;
  for (auto _ : state) {
    if (start_up) files.RemoveStaleTemporaries();
    game::PlayerFileChoice choice = game::ChoosePlayerFile(files, caller, "LORVO.DAT");
    if (returning) {
      game::AddToPlayerTotal(files, choice.file, caller, 10, "12-02-2026");
      continue;
    }
    game::PlayerFile file;
    if (file.CreatePlayerFile(files, choice.file, caller, "12-02-2026") != 0) {
      state.SkipWithError("the new player's file could not be made");
      break;
    }
    file.Close();
    state.PauseTiming();  // the next visit is a new player's again
    unlink(files.HostPath(choice.file).c_str());
    state.ResumeTiming();
  }
  state.counters["memory_added_kB"] = memory.Kb();
}

void BM_StartUpSweep(benchmark::State& state) {
  PlayerFolder& folder = Folder(static_cast<int>(state.range(0)));
  folder.Prepare(state.range(1) != 0);
  pc::DosFiles files(folder.dir());
  MemoryAdded memory;
  for (auto _ : state) files.RemoveStaleTemporaries();
  state.counters["memory_added_kB"] = memory.Kb();
}

void BM_NewPlayer(benchmark::State& state) { PlayerVisit(state, false, false); }
void BM_ReturningPlayer(benchmark::State& state) { PlayerVisit(state, true, false); }
void BM_NewPlayerVisit(benchmark::State& state) { PlayerVisit(state, false, true); }
void BM_ReturningPlayerVisit(benchmark::State& state) { PlayerVisit(state, true, true); }

void Sizes(benchmark::internal::Benchmark* b) {
  for (int own_folder : {1, 0})
    for (int players : {100, 10000, 1000000}) b->Args({players, own_folder});
  b->UseRealTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_NewPlayer)->Apply(Sizes);
BENCHMARK(BM_ReturningPlayer)->Apply(Sizes);
BENCHMARK(BM_StartUpSweep)->Apply(Sizes);
BENCHMARK(BM_NewPlayerVisit)->Apply(Sizes);
BENCHMARK(BM_ReturningPlayerVisit)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
