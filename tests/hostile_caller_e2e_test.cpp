// Hostile callers and the built door: names made to escape the door's
// directory or to act on terminals, and escape sequences typed in answers and
// in a chat. The door's files stay in its directory, the sysop's console
// shows every such byte as a glyph, and no other caller's terminal gets them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "built_door.h"
#include "game/player_file.h"

namespace {

using testing_support::Board;
using testing_support::BulletinBytes;
using testing_support::Caller;
using testing_support::ConnectTo;
using testing_support::FileExistsOnHost;
using testing_support::kLongAgo;
using testing_support::TmuxDoor;

/// The door under tmux with its console, and a telnet caller through listen:.
struct ConsoleCall {
  explicit ConsoleCall(const Board& board)
      : address(testing_support::FreeListenAddress()),
        tmux(board.path(), "LANG=C.UTF-8 LORVO_COM1=" + address.Setting()),
        caller(ConnectTo(address)) {}
  testing_support::ListenAddress address;
  TmuxDoor tmux;
  Caller caller;
};

/// The column (from 0) at which a text stands in a pane row of UTF-8 glyphs; -1 when absent.
int ColumnOf(const std::string& row, const std::string& text) {
  size_t at = row.find(text);
  if (at == std::string::npos) return -1;
  int column = 0;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  return column;
}

/// The status line's fields stand where they belong, whatever the name.
void ExpectStatusLineInPlace(const TmuxDoor& tmux) {
  std::string row24 = tmux.Row(24), row25 = tmux.Row(25);
  EXPECT_EQ(row24.substr(0, 10), "1  (38400)") << row24;
  EXPECT_EQ(ColumnOf(row24, "()   (GR)"), 39) << row24;
  EXPECT_EQ(ColumnOf(row24, "Timeleft :"), 59) << row24;
  EXPECT_EQ(ColumnOf(row25, " Gravimondel 3.2"), 0) << row25;
}

/// The player file's name as the name would give it without the door's care.
std::string RawPlayerFileName(const std::string& name) {
  std::string last = name.size() < 2 ? name : name.substr(name.size() - 2);
  return name.substr(0, 3) + last + ".DAT";
}

struct NameCase {
  const char* what;
  std::string name;
};

TEST(HostileNames, TheFilesStayInTheDoorsDirectoryAndTheScreensStaySane) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<NameCase> cases = {
      {"up and out", "../../EVIL"},
      {"an absolute path", "/tmp/lorvo-evil-name"},
      {"a DOS drive and root", "C:\\DOS\\EVIL"},
      {"wildcards", "*?*?*"},
      {"dots only", ".."},
      {"terminal escapes", "\x1b]0;PWNED\x07\x1b[2J\x1b[5;1HEVIL"},
      {"control characters", "\x01\x02\x08\x09\x0b\x0c\x7f BELL\x07"},
      {"200 characters", std::string(100, 'A') + std::string(100, 'B')},
      {"nothing at all", ""},
  };
  std::vector<std::thread> threads;
  for (const NameCase& nc : cases) {
    threads.emplace_back([&nc] {
      SCOPED_TRACE(nc.what);
      Board board(nc.name);
      std::set<std::string> before;
      for (const auto& [name, bytes] : board.GameFiles()) before.insert(name);
      ConsoleCall call(board);
      ASSERT_GE(call.caller.fd(), 0) << call.tmux.Screen();
      std::string title = call.tmux.Title();
      ASSERT_TRUE(call.caller.WaitFor("Press Enter To Start Playing")) << call.tmux.Screen();
      ASSERT_TRUE(call.tmux.WaitFor("Press Enter To Start Playing", 10)) << call.tmux.Screen();
      ExpectStatusLineInPlace(call.tmux);
      EXPECT_EQ(call.tmux.Title(), title);
      ASSERT_TRUE(call.caller.Send("\r\n"));
      ASSERT_TRUE(call.caller.WaitFor("To Return To TEST BBS: "));
      ASSERT_TRUE(call.caller.Send("1\r\n"));
      ASSERT_TRUE(call.caller.WaitFor("To Return To TEST BBS: "));
      ASSERT_TRUE(call.caller.Send("5\r\n"));
      ASSERT_TRUE(call.caller.WaitFor("Press Enter To Exit"));
      ASSERT_TRUE(call.tmux.WaitFor("Press Enter To Exit", 10)) << call.tmux.Screen();
      ExpectStatusLineInPlace(call.tmux);
      EXPECT_EQ(call.tmux.Title(), title);
      ASSERT_TRUE(call.caller.Send("\r\n"));
      ASSERT_TRUE(call.tmux.WaitFor("LORVO-EXIT=0", 15)) << call.tmux.Screen();

      // The door made its player file and the bulletin beside it, and nothing else anywhere.
      std::set<std::string> made;
      for (const auto& [name, bytes] : board.GameFiles())
        if (!before.count(name)) made.insert(name);
      std::string player_file = game::PlayerFileName(nc.name);
      EXPECT_EQ(made, (std::set<std::string>{player_file, "Lorvo.Win"}));
      EXPECT_EQ(player_file.find_first_of("/\\:*?"), std::string::npos) << player_file;
      std::string raw = RawPlayerFileName(nc.name);
      if (raw.find('/') != std::string::npos) {
        EXPECT_FALSE(FileExistsOnHost(board.path() + "/" + raw)) << raw;
        EXPECT_FALSE(FileExistsOnHost(raw)) << raw;
      }
      // The visit was scored for the name as given.
      std::string bytes = board.Read(player_file);
      ASSERT_EQ(bytes.size(), 3 * game::kPlayerRecordLength);
      EXPECT_EQ(game::PlayerRecordText(bytes.substr(0, 128)), nc.name.substr(0, game::kPlayerTextRoom));
      EXPECT_EQ(game::PlayerRecordText(bytes.substr(256, 128)), " 10");
      EXPECT_EQ(board.Read("Lorvo.Win").size(), 43u);
      EXPECT_EQ(board.DropFileLine(10), nc.name);
    });
  }
  for (std::thread& t : threads) t.join();
}

TEST(HostileNames, AStoredNameReachesOtherCallersWithoutItsControlCodes) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  const std::string evil = "\x1b]0;PWNED\x07\x1b[2JEVIL";
  board.Write("Lorvo.Win", BulletinBytes(evil, 500, kLongAgo) + BulletinBytes("JANE CALLER", 120, kLongAgo));
  // JANE's player file was made by a caller whose name gives the same file.
  board.Write("JANER.DAT", testing_support::PlayerFileBytes({"JAN\x1b[2JER", kLongAgo, " 120"}));
  testing_support::Call call(board, testing_support::LineKind::kSocket);
  ASSERT_TRUE(call.door && call.caller);
  ASSERT_TRUE(call.caller->WaitFor("Press Enter To Start Playing"));
  const std::string& seen = call.caller->seen();
  EXPECT_NE(seen.find("Welcome Back To Lorvo Trivia JAN?[2JER!"), std::string::npos) << seen;
  EXPECT_NE(seen.find("?]0;PWNED??[2JEVIL"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("\x1b]"), std::string::npos);
  EXPECT_EQ(seen.find("\x1b[2JEVIL"), std::string::npos);
  EXPECT_EQ(seen.find("\x1b[2JER"), std::string::npos);
  EXPECT_EQ(seen.find('\x07'), std::string::npos);
  // The file keeps the name as it was stored.
  EXPECT_EQ(board.Read("Lorvo.Win").substr(0, 25), evil + std::string(25 - evil.size(), ' '));
}

TEST(HostileCaller, EscapesInAnswersAndChatShowAsGlyphsOnTheConsole) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  ConsoleCall call(board);
  ASSERT_GE(call.caller.fd(), 0);
  std::string title = call.tmux.Title();
  ASSERT_TRUE(call.caller.WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(call.tmux.WaitFor("Press Enter To Start Playing", 10));
  // A title change and a clear screen in an answer.
  ASSERT_TRUE(call.caller.Send("\x1b]0;PWNED\x07\x1b[2Jzap"));
  ASSERT_TRUE(call.tmux.WaitFor("zap", 10)) << call.tmux.Screen();
  EXPECT_TRUE(call.tmux.WaitFor("←]0;PWNED•←[2Jzap", 2)) << call.tmux.Screen();
  EXPECT_TRUE(call.tmux.WaitFor("Press Enter To Start Playing", 1)) << "the screen was cleared";
  EXPECT_EQ(call.tmux.Title(), title);
  ExpectStatusLineInPlace(call.tmux);

  call.tmux.Keys("F10");  // the sysop starts a chat
  ASSERT_TRUE(call.caller.WaitFor("This is SAM SYSOP. "));
  ASSERT_TRUE(call.caller.Send("\x1b]2;CHAT\x07\x1b[2Jchat"));
  ASSERT_TRUE(call.tmux.WaitFor("chat", 10)) << call.tmux.Screen();
  EXPECT_TRUE(call.tmux.WaitFor("←]2;CHAT•←[2Jchat", 2)) << call.tmux.Screen();
  EXPECT_TRUE(call.tmux.WaitFor("Sysop started chat at", 1)) << "the screen was cleared";
  EXPECT_EQ(call.tmux.Title(), title);
  ExpectStatusLineInPlace(call.tmux);
  call.caller.HangUp();
  EXPECT_TRUE(call.tmux.WaitFor("LORVO-EXIT=0", 10)) << call.tmux.Screen();
}

TEST(HostileCaller, TheConsoleWritesNoCallerByteAsAControlSequence) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  testing_support::PtyConsole console;
  testing_support::DoorOptions options;
  options.local = console.device();
  options.env = testing_support::PtyConsole::Environment();
  testing_support::Call call(board, testing_support::LineKind::kSocket, 0, options);
  ASSERT_TRUE(call.door && call.caller);
  ASSERT_TRUE(call.caller->WaitFor("Press Enter To Start Playing"));
  usleep(300000);
  size_t from = console.Output().size();
  ASSERT_TRUE(call.caller->Send("\x1b]0;PWNED\x07\x1b[2J\x1b[?1049l\x1b" "cPWNED"));
  ASSERT_TRUE(console.WaitFor("PWNED", 10, from));
  usleep(300000);
  std::string painted = console.Output().substr(from);
  EXPECT_EQ(painted.find("\x1b]"), std::string::npos);
  EXPECT_EQ(painted.find('\x07'), std::string::npos);
  EXPECT_EQ(painted.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(painted.find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(painted.find("\x1b" "c"), std::string::npos);
  EXPECT_NE(painted.find("←"), std::string::npos);  // ESC as its glyph
  call.caller->HangUp();
  EXPECT_TRUE(call.door->WaitExit(5));
}

}  // namespace
