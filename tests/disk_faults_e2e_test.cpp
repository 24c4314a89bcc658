// The built door when its files cannot be written: read-only files, a disk
// that takes nothing (a file-size limit of 0 on the door), a full disk (a
// small tmpfs). Each failure is told to the sysop, the old file stays as it
// was, never cut short or zeroed, and the door ends as it always does.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "built_door.h"
#include "door/number_text.h"
#include "door_process.h"

namespace {

using testing_support::Board;
using testing_support::BulletinBytes;
using testing_support::Call;
using testing_support::Caller;
using testing_support::kBulletin;
using testing_support::kLongAgo;
using testing_support::kPlayerFile;
using testing_support::LineKind;
using testing_support::MaskRecentDates;
using testing_support::PlayerFileBytes;
using testing_support::Seed;
using testing_support::SeedReturningPlayer;
using testing_support::TextLines;
using testing_support::Today;

/// A whole visit: the caller answers one question right (10 points) and quits.
void PlayToTheEnd(Caller& c, bool new_player) {
  if (new_player) {
    ASSERT_TRUE(c.WaitFor("We Will Create A Player Data File For You!"));
  }
  ASSERT_TRUE(c.WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(c.Send("\r"));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(c.Send("1\r"));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(c.Send("5\r"));
  ASSERT_TRUE(c.WaitFor("Press Enter To Exit"));
  ASSERT_TRUE(c.Send("\r"));
  c.ReadToEnd(10);
}

/// The bulletin bytes with JANE CALLER's record (the second) as given.
std::string WithJane(const Seed& seed, double score) {
  std::string bytes = seed.bulletin;
  return bytes.replace(43, 43, BulletinBytes("JANE CALLER", score, Today()));
}

std::string FileOrAbsent(const Board& board, const std::string& name) {
  return testing_support::FileExistsOnHost(board.Path(name)) ? board.Read(name) : "(absent)";
}

struct DiskCase {
  const char* what;
  bool returning;  // JANE CALLER has a player file with 120 and a bulletin record
  std::vector<std::string> read_only;
  long file_size_limit;  // RLIMIT_FSIZE for the door, -1 for none
  std::vector<std::string> messages;
  std::function<std::string(const Seed&)> player_after;
  std::function<std::string(const Seed&)> bulletin_after;
  bool drop_written;
};

const std::string kPlayerReadOnly = "Could not write ( JANER.DAT ): it is read-only!";
const std::string kBulletinReadOnly = "Could not write ( Lorvo.Win ): it is read-only!";
const std::string kDropReadOnly = "Could not write back ( DOOR.SYS ): it is read-only!";
const std::string kPlayerFull = "Could not write ( JANER.DAT ): the disk is full!";
const std::string kBulletinFull = "Could not write ( Lorvo.Win ): the disk is full!";
const std::string kDropFull = "Could not write back ( DOOR.SYS ): the disk is full!";

/// How many times a text stands in another.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DiskFaults, EachFailedWriteIsToldAndLeavesTheOldFileWhole) {
  std::signal(SIGPIPE, SIG_IGN);
  auto player_before = [](const Seed& s) { return s.player; };
  auto bulletin_before = [](const Seed& s) { return s.bulletin; };
  auto player_closed = [](const Seed&) { return PlayerFileBytes({"JANE CALLER", Today(), " 130"}); };
  auto absent = [](const Seed&) { return std::string("(absent)"); };
  const std::vector<DiskCase> cases = {
      {"DOOR.SYS is read-only", true, {"DOOR.SYS"}, -1, {kDropReadOnly}, player_closed,
       [](const Seed& s) { return WithJane(s, 130); }, false},
      // The bulletin keeps what the player file holds: the total stays 120.
      {"the player file is read-only", true, {kPlayerFile}, -1, {kPlayerReadOnly}, player_before,
       [](const Seed& s) { return WithJane(s, 120); }, true},
      {"the bulletin is read-only", true, {kBulletin}, -1, {kBulletinReadOnly, kBulletinReadOnly}, player_closed,
       bulletin_before, true},
      {"every file is read-only", true, {"DOOR.SYS", kPlayerFile, kBulletin}, -1,
       {kBulletinReadOnly, kPlayerReadOnly, kBulletinReadOnly, kDropReadOnly}, player_before, bulletin_before, false},
      {"nothing can be written, a new player", false, {}, 0, {kPlayerFull, kPlayerFull, kDropFull}, absent, absent,
       false},
      {"nothing can be written, a returning player", true, {}, 0,
       {kBulletinFull, kPlayerFull, kBulletinFull, kDropFull}, player_before, bulletin_before, false},
  };
  std::vector<std::thread> threads;
  for (const DiskCase& dc : cases) {
    threads.emplace_back([&dc] {
      SCOPED_TRACE(dc.what);
      Board board;
      Seed seed;
      if (dc.returning) seed = SeedReturningPlayer(board);
      for (const std::string& name : dc.read_only) ASSERT_EQ(chmod(board.Path(name).c_str(), 0444), 0);
      testing_support::DoorOptions options;
      options.file_size_limit = dc.file_size_limit;
      Call call(board, LineKind::kSocket, 0, options);
      ASSERT_TRUE(call.door && call.caller);
      PlayToTheEnd(*call.caller, !dc.returning);
      ASSERT_TRUE(call.door->WaitExit(10));
      EXPECT_EQ(call.door->status(), 0);

      // Each failure once on stderr after the end, in the order met.
      std::string err = call.door->Stderr();
      size_t at = 0;
      for (const std::string& message : dc.messages) {
        size_t found = err.find("lorvo: " + message, at);
        EXPECT_NE(found, std::string::npos) << "missing: " << message << "\nstderr:\n" << err;
        if (found != std::string::npos) at = found + 1;
      }
      EXPECT_EQ(Count(err, "lorvo: "), static_cast<int>(dc.messages.size()) + 1) << err;
      EXPECT_EQ(testing_support::CallEndLine(err.substr(at)), "lorvo: node 1, JANE CALLER, # minutes left: left")
          << "how the call ended comes last";
      // The caller heard nothing of it.
      EXPECT_EQ(call.caller->seen().find("Could not write"), std::string::npos);

      EXPECT_EQ(MaskRecentDates(FileOrAbsent(board, kPlayerFile)), MaskRecentDates(dc.player_after(seed)));
      EXPECT_EQ(MaskRecentDates(FileOrAbsent(board, kBulletin)), MaskRecentDates(dc.bulletin_after(seed)));
      if (dc.drop_written) {
        EXPECT_NE(board.DropFileLine(18), "9999");
        EXPECT_EQ(TextLines(board.Read("DOOR.SYS")).size(), 30u);
      } else {
        EXPECT_EQ(board.Read("DOOR.SYS"), board.drop_before);
      }
      // No temporary file was left behind.
      for (const auto& [name, bytes] : board.GameFiles()) EXPECT_EQ(name.find(".lvtmp"), std::string::npos) << name;
    });
  }
  for (std::thread& t : threads) t.join();
}

/// A tmpfs mounted over a board's directory, the board's files copied in, and
/// every free page taken by a filler: a full disk. Unmounted at the end.
class FullDisk {
 public:
  explicit FullDisk(const Board& board) : path_(board.path()) {
    std::map<std::string, std::string> files = board.GameFiles();
    files[board.drop_name] = board.Read(board.drop_name);
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k") != 0) return;
    mounted_ = true;
    for (const auto& [name, bytes] : files) board.Write(name, bytes);
    std::string page(4096, 'F');
    FILE* filler = std::fopen(board.Path(kFiller).c_str(), "wb");
    if (!filler) return;
    while (std::fwrite(page.data(), 1, page.size(), filler) == page.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  ~FullDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  static constexpr const char* kFiller = "FILLER.BIN";

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(DiskFaults, AFullDiskTakesWhatFitsInPlaceAndRefusesTheRest) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  // A first visit that was cut off left the player file with records 1 and
  // 2; the bulletin holds 95 other players, so one more record needs a new page.
  std::string player = PlayerFileBytes({"JANE CALLER", kLongAgo});
  board.Write(kPlayerFile, player);
  std::string bulletin;
  for (int i = 0; i < 95; ++i) bulletin += BulletinBytes("PLAYER " + std::to_string(i), i, kLongAgo);
  board.Write(kBulletin, bulletin);
  FullDisk disk(board);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);

  Call call(board, LineKind::kSocket);
  ASSERT_TRUE(call.door && call.caller);
  PlayToTheEnd(*call.caller, false);
  ASSERT_TRUE(call.door->WaitExit(10));
  EXPECT_EQ(call.door->status(), 0);
  std::string err = call.door->Stderr();
  EXPECT_NE(err.find("lorvo: " + kBulletinFull), std::string::npos) << err;
  EXPECT_NE(err.find("lorvo: " + kDropFull), std::string::npos) << err;
  EXPECT_EQ(err.find(kPlayerFull), std::string::npos) << err;

  // Record 3 fits the player file's own page: the total is stored, whole.
  EXPECT_EQ(MaskRecentDates(board.Read(kPlayerFile)),
            MaskRecentDates(PlayerFileBytes({"JANE CALLER", Today(), " 10"})));
  EXPECT_EQ(board.Read(kBulletin), bulletin);
  EXPECT_EQ(board.Read("DOOR.SYS"), board.drop_before);
  for (const auto& [name, bytes] : board.GameFiles()) EXPECT_EQ(name.find(".lvtmp"), std::string::npos) << name;
}

TEST(DiskFaults, AReadOnlyPlayerFileIsToldOnTheLocalScreen) {
  testing_support::SampleBbs bbs;
  // The sample's local caller, JANE DOE, is a returning player.
  testing_support::WriteFile(bbs.Path("JANOE.DAT"), PlayerFileBytes({"JANE DOE", kLongAgo, " 40"}));
  ASSERT_EQ(chmod(bbs.Path("JANOE.DAT").c_str(), 0444), 0);
  testing_support::TmuxDoor door(bbs, "LANG=C.UTF-8");
  ASSERT_TRUE(door.WaitFor("Press Enter To Start Playing", 30)) << door.Screen();
  door.Keys("Enter");
  ASSERT_TRUE(door.WaitFor("Or <5> To Return To", 10)) << door.Screen();
  door.Keys("5 Enter");
  ASSERT_TRUE(door.WaitFor("Press Enter To Exit", 10)) << door.Screen();
  EXPECT_NE(door.Screen().find("Could not write ( JANOE.DAT ): it is read-only!"), std::string::npos)
      << door.Screen();
  door.Keys("Enter");
  ASSERT_TRUE(door.WaitFor("LORVO-EXIT=0", 10)) << door.Screen();
  // Once more after the end, on the terminal the console gave back.
  EXPECT_NE(door.Screen().find("lorvo: Could not write ( JANOE.DAT ): it is read-only!"), std::string::npos)
      << door.Screen();
  EXPECT_EQ(testing_support::ReadFile(bbs.Path("JANOE.DAT")), PlayerFileBytes({"JANE DOE", kLongAgo, " 40"}));
}

}  // namespace
