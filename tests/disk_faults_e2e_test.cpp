// The built door on the host's own files when they cannot be written: files
// made read-only, and a full disk (a small tmpfs, where one can be mounted).
// Each failure is told to the sysop, the old file stays as it was, never cut
// short or zeroed, and the door ends as it always does. Every file and every
// failing step is tried in-process, on a file system that fails on cue
// (file_faults_test.cpp); these runs show the real host path.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "built_door.h"
#include "door/number_text.h"

namespace {

using testing_support::Board;
using testing_support::BulletinBytes;
using testing_support::Call;
using testing_support::Caller;
using testing_support::ExpectNothingLeftBeside;
using testing_support::kBulletin;
using testing_support::kLongAgo;
using testing_support::kPlayerFile;
using testing_support::LineKind;
using testing_support::MaskRecentDates;
using testing_support::PlayerFileBytes;
using testing_support::Seed;
using testing_support::SeedReturningPlayer;
using testing_support::Today;

const std::string kBulletinReadOnly = "Could not write ( Lorvo.Win ): it is read-only!";
const std::string kDropReadOnly = "Could not write back ( DOOR.SYS ): it is read-only!";
const std::string kPlayerReadOnly = "Could not write ( JANER.DAT ): it is read-only!";
const std::string kBulletinFull = "Could not write ( Lorvo.Win ): the disk is full!";
const std::string kDropFull = "Could not write back ( DOOR.SYS ): the disk is full!";
const std::string kPlayerFull = "Could not write ( JANER.DAT ): the disk is full!";

/// A returning player's whole visit over a socket, to the door's exit with
/// status 0; `err` gets what the door wrote on stderr.
void PlayAVisit(Board& board, std::string& err) {
  // A caller on a telnet line: the sysop's messages go to stderr.
  Call call(board, LineKind::kTelnet);
  ASSERT_TRUE(call.door && call.caller);
  testing_support::PlayToTheEnd(*call.caller, false);
  ASSERT_TRUE(call.door->WaitExit(10));
  EXPECT_EQ(call.door->status(), 0);
  // The caller heard nothing of a failed write.
  EXPECT_EQ(call.caller->seen().find("Could not write"), std::string::npos);
  err = call.door->Stderr();
}

/// How many times a text stands in another.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// chmod 444 on the host keeps every file as it was even when the door runs as
// root; each failure goes to stderr once more after the end, in the order met.
TEST(DiskFaults, ReadOnlyFilesStayAsTheyWereAndEachFailureIsRepeatedOnStderr) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  Seed seed = SeedReturningPlayer(board);
  for (const std::string& name : {std::string("DOOR.SYS"), std::string(kPlayerFile), std::string(kBulletin)})
    ASSERT_EQ(chmod(board.Path(name).c_str(), 0444), 0);
  std::string err;
  PlayAVisit(board, err);
  size_t at = 0;
  for (const std::string& message : {kBulletinReadOnly, kPlayerReadOnly, kBulletinReadOnly, kDropReadOnly}) {
    size_t found = err.find("lorvo: node 1: " + message, at);
    EXPECT_NE(found, std::string::npos) << "missing: " << message << "\nstderr:\n" << err;
    if (found != std::string::npos) at = found + 1;
  }
  EXPECT_EQ(Count(err, "lorvo: "), 5) << err;
  EXPECT_EQ(testing_support::CallEndLine(err.substr(at)), "lorvo: node 1, JANE CALLER, # minutes left: left")
      << "how the call ended comes last";

  EXPECT_EQ(board.ReadOrAbsent(kPlayerFile), seed.player);
  EXPECT_EQ(board.ReadOrAbsent(kBulletin), seed.bulletin);
  EXPECT_EQ(board.Read("DOOR.SYS"), board.drop_before);
  ExpectNothingLeftBeside(board);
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

  std::string err;
  PlayAVisit(board, err);
  EXPECT_NE(err.find("lorvo: node 1: " + kBulletinFull), std::string::npos) << err;
  EXPECT_NE(err.find("lorvo: node 1: " + kDropFull), std::string::npos) << err;
  EXPECT_EQ(err.find(kPlayerFull), std::string::npos) << err;

  // Record 3 fits the player file's own page: the total is stored, whole.
  EXPECT_EQ(MaskRecentDates(board.Read(kPlayerFile)),
            MaskRecentDates(PlayerFileBytes({"JANE CALLER", Today(), " 10"})));
  EXPECT_EQ(board.Read(kBulletin), bulletin);
  EXPECT_EQ(board.Read("DOOR.SYS"), board.drop_before);
  ExpectNothingLeftBeside(board);
}

}  // namespace
