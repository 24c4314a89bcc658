// Whole visits on a file system that fails: each file the door writes, with
// each step of writing it failing in turn. Every file ends whole or as it
// was, every failure is told on the local screen and kept for the report
// after the end, and the visit goes on to its ordinary end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "door/bbs_type.h"
#include "drop_files.h"
#include "fake_file_system.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "game_support.h"
#include "harness.h"
#include "pc/dos_files.h"
#include "pc/program_end.h"

namespace {

using testing_support::FakeFileSystem;

constexpr char kGames[] = "/bbs";
constexpr char kNode[] = "/bbs/NODE1";  // the BBS's drop files lie in a folder of their own
constexpr char kLongAgo[] = "01-01-2000";
// Two seconds before a minute ends: the closing's pauses take the caller's
// time left down by one, so the drop file's write-back changes its bytes.
constexpr double kStart = 12 * 3600.0 + 58;

/// The file a row makes fail.
enum class Target {
  kDropFile,
  kNewPlayerFile,
  kPlayerFile,
  kNewBulletin,
  kBulletin,
};

/// The step that fails.
enum class Fault { kOpen, kFirstWrite, kDiskFull, kReadOnly, kFolder, kRename, kLink };
constexpr Fault kFaults[] = {Fault::kOpen,   Fault::kFirstWrite, Fault::kDiskFull, Fault::kReadOnly,
                             Fault::kFolder, Fault::kRename,     Fault::kLink};
const char* const kFaultNames[] = {"open", "first write", "disk full", "read-only file",
                                   "unwritable folder", "rename", "link"};

/// The sample board whose drop file a visit reads, for a local caller, and
/// the player file his name gives.
struct Sample {
  testing_support::ExampleBoard board;
  std::string caller;
  std::string player;
};

Sample SampleOf(const testing_support::ExampleBoard& board) {
  const std::string bytes = board.File(board.drop_file);
  testing_support::Parsed read = testing_support::Parse(*board.type->kind, bytes, board.type->key);
  return {board, read.ctx.CallerName, game::PlayerFileName(read.ctx.CallerName)};
}

/// The board the game files' rows play on: DOOR.SYS's local caller.
Sample Local() {
  for (const testing_support::ExampleBoard& board : testing_support::ExampleBoards())
    if (board.folder == "local") return SampleOf(board);
  ADD_FAILURE() << "no sample board examples/local";
  return {};
}

bool ReturningPlayer(Target t) { return t == Target::kPlayerFile || t == Target::kNewBulletin || t == Target::kBulletin; }

/// The host path of the file a row makes fail, and its name.
std::string TargetPath(Target t, const Sample& s) {
  if (t == Target::kDropFile) return std::string(kNode) + "/" + s.board.drop_file;
  if (t == Target::kNewBulletin || t == Target::kBulletin) return std::string(kGames) + "/" + game::kBulletinFileName;
  return std::string(kGames) + "/" + s.player;
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

/// A returning player's file, last played long ago.
std::string PlayerBytes(const std::string& name, const std::string& total) {
  return testing_support::PlayerFileBytes({name, kLongAgo, total});
}

/// The board before the visit: the sample's drop file in NODE1, the
/// questions, and the player file and bulletin the row needs.
void Seed(FakeFileSystem& fs, Target target, const Sample& s) {
  fs.MakeDirectory(kGames);
  fs.MakeDirectory(kNode);
  fs.WriteFile(std::string(kGames) + "/DOORCONF.CFG",
               testing_support::CrLf({"NODE1\\" + s.board.drop_file, "TEST BBS", "SAM", "SYSOP"}));
  fs.WriteFile(std::string(kNode) + "/" + s.board.drop_file, s.board.File(s.board.drop_file));
  fs.WriteFile(std::string(kGames) + "/LORVO.DAT", game_test::QuestionFileText(1, 20));
  if (ReturningPlayer(target)) fs.WriteFile(std::string(kGames) + "/" + s.player, PlayerBytes(s.caller, " 120"));
  if (target != Target::kNewBulletin) {
    std::string bulletin = game::BulletinRecordBytes({"ANOTHER PLAYER", 50, kLongAgo});
    if (ReturningPlayer(target)) bulletin += game::BulletinRecordBytes({s.caller, 120, kLongAgo});
    fs.WriteFile(std::string(kGames) + "/" + game::kBulletinFileName, bulletin);
  }
}

void Apply(FakeFileSystem& fs, Target target, const Sample& s, Fault fault) {
  const std::string path = TargetPath(target, s), name = NameOf(path);
  switch (fault) {
    case Fault::kOpen:
      return fs.Fail(FakeFileSystem::Step::kOpen, name, EIO, 0);
    case Fault::kFirstWrite:
      return fs.Fail(FakeFileSystem::Step::kWrite, name, EIO, 1);
    case Fault::kDiskFull:
      return fs.FullFor(name);
    case Fault::kReadOnly:
      return fs.ChangeMode(path, 0444);  // a file not there yet stays unaffected
    case Fault::kFolder:
      return fs.ChangeMode(path.substr(0, path.find_last_of('/')), 0555);
    case Fault::kRename:
      return fs.Fail(FakeFileSystem::Step::kRename, name, EIO, 0);
    case Fault::kLink:
      return fs.Fail(FakeFileSystem::Step::kLink, name, EIO, 0);
  }
}

struct Visit {
  int status = -1;
  bool reached_the_end = false;
  std::optional<std::string> target;  // the failing file after the visit
  std::vector<std::string> faults;
  std::vector<std::string> not_on_screen;  // faults the local screen never showed
  std::vector<std::string> left_beside;   // files left beside the others
};

/// A new player's or a returning player's whole visit, the caller quitting at once.
Visit Play(Target target, const Sample& s, std::optional<Fault> fault) {
  FakeFileSystem fs;
  Seed(fs, target, s);
  if (fault) Apply(fs, target, s, *fault);
  testing_support::TestBbs bbs(fs, kGames, kStart);
  game_test::QuitAtOnce(bbs);
  Visit v;
  v.status = bbs.RunGame(s.board.Tail());
  v.reached_the_end = bbs.PendingSteps().empty();
  v.target = fs.ReadFile(TargetPath(target, s));
  v.faults = bbs.door().faults();
  for (const std::string& f : v.faults)
    if (!bbs.Saw(f)) v.not_on_screen.push_back(f);
  const std::string own_folder = std::string(kGames) + "/" + std::string(pc::kTemporaryFolder);
  for (const std::string& dir : {std::string(kGames), std::string(kNode), own_folder})
    for (const std::string& name : fs.Names(dir))
      if (name.find(".lvtmp") != std::string::npos && dir + "/" + name != own_folder) v.left_beside.push_back(name);
  return v;
}

/// What a row expects: the file as the visit without faults leaves it, or as
/// it was before; and why each write failed, in the order met.
struct Outcome {
  bool written;
  std::vector<const char*> whys;
};

constexpr const char* kIo = "the disk could not be read or written";
constexpr const char* kFull = "the disk is full";
constexpr const char* kReadOnly = "it is read-only";
constexpr const char* kFolder = "its folder may not be written";

using Outcomes = Outcome[std::size(kFaults)];

// The text drop files are replaced through a new file beside them, or
// rewritten in place, whole, where their folder takes no new file.
const Outcomes kTextDropFile = {{false, {kIo}},       {false, {kIo}}, {false, {kFull}}, {false, {kReadOnly}},
                                {true, {}},           {false, {kIo}}, {true, {}}};
// PCBOARD.SYS and the player file are written in place: no room or folder needed.
const Outcomes kInPlace = {{false, {kIo}}, {false, {kIo}}, {true, {}}, {false, {kReadOnly}},
                           {true, {}},     {true, {}},     {true, {}}};
// The bulletin likewise, posted twice: at a returning player's start and at the closing.
const Outcomes kBulletinInPlace = {{false, {kIo, kIo}}, {true, {kIo}}, {true, {}}, {false, {kReadOnly, kReadOnly}},
                                   {true, {}},          {true, {}},    {true, {}}};
// A new player file or bulletin is linked into place whole; one that could not
// be made at the start is made at the closing if it can be then.
const Outcomes kNewFile = {{false, {kIo, kIo}},         {true, {kIo}}, {false, {kFull, kFull}}, {true, {}},
                           {false, {kFolder, kFolder}}, {true, {}},    {false, {kIo, kIo}}};

struct Row {
  std::string what;
  Target target;
  Sample setup;
  const Outcomes& by_fault;
};

/// The drop file of each kind the BBS-type table holds that is written back,
/// on a sample board of its kind, then the game's files.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  std::vector<const door::DropFileKind*> seen;
  for (const door::BbsType& type : door::BbsTypes()) {
    if (!type.kind->written_back || std::find(seen.begin(), seen.end(), type.kind) != seen.end()) continue;
    seen.push_back(type.kind);
    std::optional<testing_support::ExampleBoard> board = testing_support::ExampleOf(type);
    if (!board) continue;  // told by the test of the samples
    rows.push_back({std::string(type.key) + " " + type.kind->name, Target::kDropFile, SampleOf(*board),
                    type.kind->is_record() ? kInPlace : kTextDropFile});
  }
  const Sample local = Local();
  rows.push_back({"a new player file", Target::kNewPlayerFile, local, kNewFile});
  rows.push_back({"a player file", Target::kPlayerFile, local, kInPlace});
  rows.push_back({"a new bulletin", Target::kNewBulletin, local, kNewFile});
  rows.push_back({"the bulletin", Target::kBulletin, local, kBulletinInPlace});
  return rows;
}

std::string Message(Target target, const Sample& s, const char* why) {
  if (target == Target::kDropFile) return "Could not write back ( NODE1\\" + s.board.drop_file + " ): " + why + "!";
  return "Could not write ( " + NameOf(TargetPath(target, s)) + " ): " + why + "!";
}

TEST(FileFaults, EachFileIsWholeOrAsItWasAndEachFailureIsToldWhileTheVisitGoesOn) {
  for (const Row& row : Rows()) {
    FakeFileSystem before;
    Seed(before, row.target, row.setup);
    const std::optional<std::string> old = before.ReadFile(TargetPath(row.target, row.setup));
    const Visit clean = Play(row.target, row.setup, std::nullopt);
    ASSERT_EQ(clean.status, 0) << row.what;
    ASSERT_TRUE(clean.faults.empty()) << row.what << ": " << clean.faults.front();
    ASSERT_TRUE(clean.target && clean.target != old) << row.what << ": the visit writes the file";

    for (size_t i = 0; i < std::size(kFaults); ++i) {
      SCOPED_TRACE(std::string(row.what) + ", " + kFaultNames[i]);
      const Outcome& expected = row.by_fault[i];
      const Visit v = Play(row.target, row.setup, kFaults[i]);
      EXPECT_EQ(v.status, 0);
      EXPECT_TRUE(v.reached_the_end);
      EXPECT_EQ(v.target, expected.written ? clean.target : old);
      std::vector<std::string> messages;
      for (const char* why : expected.whys) messages.push_back(Message(row.target, row.setup, why));
      EXPECT_EQ(v.faults, messages);
      EXPECT_TRUE(v.not_on_screen.empty()) << v.not_on_screen.front();
      EXPECT_TRUE(v.left_beside.empty()) << v.left_beside.front();
    }
  }
}

// A player file that cannot be opened for writing (an I/O error, a
// read-only mount) is still read: the caller is greeted by his stored name,
// and the bulletin keeps the total the file holds instead of a 0.
TEST(FileFaults, AFileThatCannotBeOpenedForWritingIsStillRead) {
  FakeFileSystem fs;
  Seed(fs, Target::kPlayerFile, Local());
  Apply(fs, Target::kPlayerFile, Local(), Fault::kOpen);
  testing_support::TestBbs bbs(fs, kGames);
  game_test::QuitAtOnce(bbs);
  ASSERT_EQ(bbs.RunGame(), 0);
  EXPECT_TRUE(bbs.Saw("Welcome Back To Lorvo Trivia JANE DOE!"));
  EXPECT_TRUE(bbs.Saw("Your Previous High Score Was  120"));
  std::optional<std::string> bulletin = fs.ReadFile(std::string(kGames) + "/" + game::kBulletinFileName);
  ASSERT_TRUE(bulletin);
  EXPECT_EQ(game::ParseBulletinRecord(bulletin->substr(game::kBulletinRecordLength)).score, 120);
}

/// How the player file's lock stood over a visit, from the file system's
/// log: each stretch from a read of the total under the lock to the store of
/// a total in the bulletin, and what broke one.
struct LockSpans {
  int spans = 0;         // stretches that reached the bulletin's store
  int total_writes = 0;  // writes of the total inside one
  std::vector<std::string> breaks;
};

LockSpans SpansOf(const FakeFileSystem& fs, const std::string& player, const std::string& bulletin) {
  using Op = FakeFileSystem::Access::Op;
  constexpr uint64_t kTotalAt = 2 * game::kPlayerRecordLength;  // record 3
  auto covers_total = [&](const FakeFileSystem::Access& a) {
    return a.offset <= kTotalAt && a.offset + a.size >= kTotalAt + game::kPlayerRecordLength;
  };
  LockSpans out;
  int held = 0;  // the descriptor whose lock this process holds on the player file
  int span = 0;  // the lock a stretch began under; 0 outside one
  for (const FakeFileSystem::Access& a : fs.accesses()) {
    const std::string step = std::to_string(&a - fs.accesses().data());
    if (a.path == player) {
      if (a.op == Op::kLock) held = a.fd;
      if (a.op == Op::kUnlock) held = 0;
      if (span != 0 && (a.op == Op::kLock || a.op == Op::kUnlock || a.lock_fd != span)) {
        out.breaks.push_back("step " + step + (a.op == Op::kUnlock ? ": the lock went" : ": the lock changed hands") +
                             " before the total was stored");
        span = 0;
      }
      if (a.op == Op::kRead && covers_total(a) && a.lock_fd != 0) span = a.lock_fd;
      if (a.op == Op::kWrite && covers_total(a) && span != 0) ++out.total_writes;
    } else if (a.op == Op::kWrite && a.path.rfind(bulletin, 0) == 0 && span != 0) {
      if (held == span)
        ++out.spans;
      else
        out.breaks.push_back("step " + step + ": the total went into the bulletin after the lock had gone");
      span = 0;
    }
  }
  return out;
}

// The player file's lock is held from the read of the total to its write
// and until the new total is stored in the bulletin, so that two nodes of one
// player never lose an update: at a returning player's start (his total read
// and posted) and at the closing (read, added to, written, posted). Locks
// are the process's, as fcntl's: a descriptor of the file that closes lets
// the lock go, whichever took it.
TEST(PlayerFileLock, IsHeldFromTheReadOfTheTotalUntilItIsStoredInTheBulletin) {
  const Sample s = Local();
  FakeFileSystem fs;
  Seed(fs, Target::kPlayerFile, s);
  testing_support::TestBbs bbs(fs, kGames, kStart);
  game_test::QuitAtOnce(bbs);
  ASSERT_EQ(bbs.RunGame(s.board.Tail()), 0) << bbs.screen().Dump();
  ASSERT_TRUE(bbs.door().faults().empty()) << bbs.door().faults().front();
  const LockSpans spans = SpansOf(fs, TargetPath(Target::kPlayerFile, s), TargetPath(Target::kBulletin, s));
  EXPECT_TRUE(spans.breaks.empty()) << spans.breaks.front();
  EXPECT_EQ(spans.spans, 2);  // the start's and the closing's
  EXPECT_EQ(spans.total_writes, 1);
}

/// The time of day on the machine's clock, in seconds.
double Now(testing_support::TestBbs& bbs) { return bbs.clock.SecondsSinceMidnight(); }

// A question file the door's user may not read (made by another user with
// no read bit for it): the caller hears that it is missing or cannot be
// read, and the sysop why.
TEST(FileFaults, AQuestionFileThatMayNotBeReadIsToldWithItsCause) {
  FakeFileSystem fs;
  Seed(fs, Target::kDropFile, Local());
  fs.ChangeMode(std::string(kGames) + "/LORVO.DAT", 0200);
  testing_support::TestBbs bbs(fs, kGames, kStart);
  ASSERT_EQ(bbs.RunGame(), 0);
  EXPECT_TRUE(bbs.Saw("Sorry, The Question File LORVO.DAT Is Missing Or Cannot Be Read!"));
  EXPECT_EQ(bbs.door().faults(), std::vector<std::string>{"Could not read ( LORVO.DAT ): it may not be read!"});
}

// Another node holds the player file locked and never lets go: the door
// waits for it for 30 seconds, then goes on without it, says so, and posts
// no total it could not read (the bulletin keeps the caller's 120).
TEST(FileFaults, ALockHeldElsewhereIsWaitedForAndThenGivenUp) {
  FakeFileSystem fs;
  Seed(fs, Target::kPlayerFile, Local());
  const std::string player = TargetPath(Target::kPlayerFile, Local());
  fs.HoldLock(player);
  testing_support::TestBbs bbs(fs, kGames, kStart);
  game_test::QuitAtOnce(bbs);
  double waited_from = 0, waited_until = 0;
  bbs.OnIdle([&] {
    if (waited_from == 0 && bbs.Saw("Good Luck And Enjoy")) waited_from = Now(bbs);
    if (waited_until == 0 && bbs.Saw("another node kept it locked")) waited_until = Now(bbs);
  });
  ASSERT_EQ(bbs.RunGame(), 0) << bbs.screen().Dump();
  const std::string message = "Could not write ( JANOE.DAT ): another node kept it locked for 30 seconds!";
  EXPECT_EQ(bbs.door().faults(), (std::vector<std::string>{message, message}));  // at the start and the closing
  EXPECT_GE(waited_until - waited_from, 30);
  EXPECT_LT(waited_until - waited_from, 40);
  EXPECT_EQ(fs.ReadFile(player), PlayerBytes("JANE DOE", " 120"));
  std::optional<std::string> bulletin = fs.ReadFile(std::string(kGames) + "/" + game::kBulletinFileName);
  ASSERT_TRUE(bulletin);
  EXPECT_EQ(game::ParseBulletinRecord(bulletin->substr(game::kBulletinRecordLength)).score, 120);
}

// A hang-up or a shutdown while the door waits for a lock ends the wait: a
// hang-up with a message, the visit going on to its end; a shutdown by
// ending the call in order, as the program does (the drop file written back).
TEST(FileFaults, ALockWaitEndsOnAHangUpOrAShutdown) {
  for (bool shutdown : {false, true}) {
    SCOPED_TRACE(shutdown ? "shutdown" : "hang-up");
    FakeFileSystem fs;
    Seed(fs, Target::kPlayerFile, Local());
    fs.HoldLock(TargetPath(Target::kPlayerFile, Local()));
    testing_support::TestBbs bbs(fs, kGames, kStart);
    game_test::QuitAtOnce(bbs);
    double signalled = 0;
    // The bulletin's heading goes out right before the wait for the lock
    // (a hang-up sooner would end this local call in the pause before it).
    bbs.OnIdle([&] {
      if (signalled != 0 || !bbs.Saw("*****")) return;
      signalled = Now(bbs);
      if (shutdown)
        bbs.machine.RequestShutdown();
      else
        bbs.machine.NoteHangUp();
    });
    const std::string drop = std::string(kNode) + "/DOOR.SYS";
    const std::optional<std::string> drop_before = fs.ReadFile(drop);
    int status = bbs.RunDoor([&](door::Door& d) {
      game::Trivia trivia(d);
      try {
        trivia.RunTrivia();
      } catch (const pc::ShutdownRequest&) {
        d.EndDoor();
      }
    });
    EXPECT_EQ(status, 0);
    EXPECT_NE(fs.ReadFile(drop), drop_before);  // written back
    if (shutdown) {
      EXPECT_TRUE(bbs.door().faults().empty());
      EXPECT_FALSE(bbs.Saw("Press Enter To Exit Lorvo Trivia!"));
    } else {
      ASSERT_FALSE(bbs.door().faults().empty());
      EXPECT_EQ(bbs.door().faults().front(),
                "Could not write ( JANOE.DAT ): a hang-up ended the wait for another node's lock!");
    }
    EXPECT_LT(Now(bbs) - signalled, 10);
  }
}

// What a node killed in the middle of a write left beside the files goes at
// the next door's start: the files of processes that no longer run, old
// names and new; a live node's stay, and so does every other file.
TEST(FileFaults, WhatAnInterruptedNodeLeftBesideGoesAtTheNextStart) {
  FakeFileSystem fs;
  Seed(fs, Target::kDropFile, Local());
  constexpr int kLive = 4242;
  fs.Runs(kLive);
  const std::string live = "Lorvo.Win.lvtmp" + std::to_string(kLive) + ".00112233445566aa";
  const std::vector<std::pair<std::string, bool>> names = {
      {std::string(kGames) + "/JANOE.DAT.lvtmp99999", false},  // the door's own file once had this name
      {std::string(kGames) + "/JANOE.DAT.lvtmp" + std::to_string(getpid()) + ".0123456789abcdef", false},
      {std::string(kGames) + "/Lorvo.Win.lvtmp5151.0123456789abcdef", false},
      {std::string(kGames) + "/" + live, true},
      {std::string(kGames) + "/NOTES.lvtmp", true},
      {std::string(kGames) + "/NOTES.lvtmp12.xyz", true},
      {std::string(kNode) + "/DOOR.SYS.lvtmp99999.0123456789abcdef", false},
      {std::string(kNode) + "/OTHER.SYS.lvtmp99999", true},  // beside the drop file only its own go
  };
  for (const auto& [path, stays] : names) fs.WriteFile(path, "left");
  testing_support::TestBbs bbs(fs, kGames, kStart);
  ASSERT_EQ(testing_support::StartAndEnd(bbs), 0) << bbs.screen().Dump();
  for (const auto& [path, stays] : names) EXPECT_EQ(fs.ReadFile(path).has_value(), stays) << path;
}

}  // namespace
