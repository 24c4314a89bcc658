// The built door and the game's own files: a caller's name never reaches a
// file that is not his player file, and whatever the files hold, memory stays
// bounded (a bulletin of 300,000 players under ulimit -v 65536, files far
// over their limits refused before the caller gets a byte).

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "built_door.h"

namespace {

using testing_support::Board;
using testing_support::BulletinBytes;
using testing_support::Call;
using testing_support::DoorOptions;
using testing_support::LineKind;
using testing_support::MaskRecentDates;
using testing_support::PlayerFileBytes;
using testing_support::Today;

constexpr long kMemoryLimit = 65536L * 1024;  // ulimit -v 65536

DoorOptions WithMemoryLimit(long memory_limit) {
  DoorOptions options;
  options.memory_limit = memory_limit;
  return options;
}

/// What the door told the sysop after the end, but the line on how the call ended.
std::string Told(const std::string& stderr_text) {
  std::string told;
  size_t at = 0;
  while (at < stderr_text.size()) {
    size_t end = stderr_text.find('\n', at);
    std::string line = stderr_text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    if (line.find(" left: ") == std::string::npos) told += line;
    at = end == std::string::npos ? stderr_text.size() : end + 1;
  }
  return told;
}

/// The board's drop file with another caller's name.
std::string DropFileFor(const Board& board, const std::string& name) {
  std::string bytes = board.drop_before;
  return bytes.replace(bytes.find("JANE CALLER"), 11, name);
}

/// Makes a file `size` bytes long, the rest of it a hole: no disk is used.
void Lengthen(const Board& board, const std::string& name, off_t size) {
  ASSERT_EQ(truncate(board.Path(name).c_str(), size), 0);
}

TEST(GameFiles, NoCallersNameReachesAFileThatIsNotHisPlayerFile) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  const std::string questions = board.Read("LORVO.DAT");
  const std::string foreign = "ANOTHER DOOR'S DATA, NOT A PLAYER FILE\r\n";
  board.Write("JANER.DAT", foreign);
  struct Visit {
    std::string caller;
    std::string greeting;
    std::string told;  // on stderr after the end
  };
  const std::vector<Visit> visits = {
      {"LORVO", "Lorvo Trivia Welcomes LORVO As a new Player!", ""},
      {"Lorenzo Bravo", "Welcome Back To Lorvo Trivia LORVO!", ""},
      {"Loretta Vo", "Welcome Back To Lorvo Trivia LORVO!", ""},
      {"JANE CALLER", "Lorvo Trivia Welcomes JANE CALLER As a new Player!",
       "lorvo: node 1: Not a player file ( JANER.DAT ): JANE CALLER plays from JANER~1.DAT!\n"},
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(v.caller);
    board.Write("DOOR.SYS", DropFileFor(board, v.caller));
    Call call(board, LineKind::kTelnet);
    ASSERT_TRUE(call.door && call.caller);
    testing_support::PlayToTheEnd(*call.caller, false);
    ASSERT_TRUE(call.door->WaitExit(10));
    EXPECT_EQ(call.door->status(), 0);
    EXPECT_NE(call.caller->seen().find(v.greeting), std::string::npos);
    EXPECT_EQ(Told(call.door->Stderr()), v.told);
    EXPECT_EQ(board.Read("LORVO.DAT"), questions);
    EXPECT_EQ(board.Read("JANER.DAT"), foreign);
  }
  // The three names that would have given LORVO.DAT play from one file beside it.
  EXPECT_EQ(MaskRecentDates(board.Read("LORVO~1.DAT")), MaskRecentDates(PlayerFileBytes({"LORVO", Today(), " 30"})));
  EXPECT_EQ(MaskRecentDates(board.Read("JANER~1.DAT")),
            MaskRecentDates(PlayerFileBytes({"JANE CALLER", Today(), " 10"})));
}

TEST(GameFiles, AVisitWithABulletinOf300000PlayersRunsUnderUlimitV65536) {
  if (testing_support::BuiltWithAddressSanitizer()) GTEST_SKIP() << "AddressSanitizer cannot run under ulimit -v";
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  board.Write(testing_support::kPlayerFile, PlayerFileBytes({"JANE CALLER", "01-01-2000", " 120"}));
  std::string bulletin;
  bulletin.reserve(300000 * 43);
  for (int i = 0; i < 300000; ++i) {
    std::string name = i == 150000 ? "JANE CALLER" : "PLAYER " + std::to_string(i);
    bulletin += BulletinBytes(name, i == 150000 ? 120 : static_cast<double>(i % 1000), "01-01-2000");
  }
  board.Write(testing_support::kBulletin, bulletin);
  Call call(board, LineKind::kTelnet, 0, WithMemoryLimit(kMemoryLimit));
  ASSERT_TRUE(call.door && call.caller);
  testing_support::PlayToTheEnd(*call.caller, false);
  ASSERT_TRUE(call.door->WaitExit(10));
  EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
  EXPECT_EQ(Told(call.door->Stderr()), "");
  // Her place below the hundredth, at the start (120) and at the end (130).
  const std::string& seen = call.caller->seen();
  EXPECT_NE(seen.find("#263851  JANE CALLER"), std::string::npos);
  EXPECT_NE(seen.find("#260851  JANE CALLER"), std::string::npos);
  std::string after = bulletin;
  after.replace(150000 * 43, 43, BulletinBytes("JANE CALLER", 130, Today()));
  std::string now = board.Read(testing_support::kBulletin);
  ASSERT_EQ(now.size(), after.size());
  EXPECT_TRUE(MaskRecentDates(now) == MaskRecentDates(after));
}

TEST(GameFiles, FilesFarOverTheirLimitsAreRefusedBeforeTheCallerGetsAByte) {
  if (testing_support::BuiltWithAddressSanitizer()) GTEST_SKIP() << "AddressSanitizer cannot run under ulimit -v";
  std::signal(SIGPIPE, SIG_IGN);
  const off_t k100Mb = 100L << 20;
  struct Case {
    const char* file;
    std::string told;
    bool game_ran;  // the caller was told and went back to the board
  };
  const std::vector<Case> cases = {
      {"DOORCONF.CFG", "Configuration file ( DOORCONF.CFG ) is over 1 MB!", false},
      {"DOOR.SYS", "Drop file ( DOOR.SYS ) is over 1 MB!", false},
      {"LORVO.DAT", "Could not read ( LORVO.DAT ): it is over 16 MB!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Board board;
    Lengthen(board, c.file, k100Mb);
    Call call(board, LineKind::kSocket, 0, WithMemoryLimit(kMemoryLimit));
    ASSERT_TRUE(call.door && call.caller);
    call.caller->ReadToEnd(10);
    ASSERT_TRUE(call.door->WaitExit(10));
    EXPECT_NE(call.door->Stderr().find(c.told), std::string::npos) << call.door->Stderr();
    if (c.game_ran) {
      EXPECT_EQ(call.door->status(), 0);
      const std::string& seen = call.caller->seen();
      EXPECT_NE(seen.find("Sorry, The Question File LORVO.DAT Is Missing Or Cannot Be Read!"), std::string::npos);
      EXPECT_EQ(seen.find("PRESENTS THE LORVO TRIVIA GAME"), std::string::npos);
      EXPECT_NE(board.Read("DOOR.SYS"), board.drop_before);  // written back
    } else {
      EXPECT_EQ(call.door->status(), 1);
      EXPECT_EQ(call.caller->seen(), "");
    }
    EXPECT_FALSE(testing_support::FileExistsOnHost(board.Path("JANER.DAT")));
  }
}

}  // namespace
