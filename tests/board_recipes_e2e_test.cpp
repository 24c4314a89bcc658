// The install recipes of the README, each tried with the built door started
// exactly as that board starts it: its command line, its environment, the
// descriptors it hands over. Each visit checks the caller's screen, the files
// the board reads, and that nothing meant for the sysop reached the caller.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "board_recipe.h"
#include "built_door.h"
#include "drop_files.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "pc/text.h"

namespace {

using testing_support::BoardStart;
using testing_support::DoorProcess;
using testing_support::Caller;
using testing_support::Fixture;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

/// A board's folders: the door's own (xtrn/lorvo, with one DOORCONF.CFG for
/// every node) and the node folders where the board writes its drop files.
struct BoardFolders {
  BoardFolders() {
    std::filesystem::create_directories(Door());
    WriteFile(Door("DOORCONF.CFG"), testing_support::CrLf({"UNUSED.SYS", "TEST BBS", "SAM", "SYSOP"}));
    WriteFile(Door("LORVO.DAT"), testing_support::EasyQuestions());
  }
  std::string Door(const std::string& name = "") const { return root.path() + "/xtrn/lorvo/" + name; }
  /// Writes a drop file into node folder `folder` and returns its path.
  std::string Drop(const std::string& folder, const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(root.path() + "/" + folder);
    std::string path = root.path() + "/" + folder + "/" + name;
    WriteFile(path, bytes);
    return path;
  }
  TempDir root;
};

/// A pty pair: the board keeps the master, the door gets the slave.
struct Pty {
  Pty() { testing_support::PtyPair(master, slave); }
  ~Pty() {
    if (slave >= 0) close(slave);
  }
  /// The door has its own copy of the slave now; the board keeps only the master.
  void HandedOver() {
    close(slave);
    slave = -1;
  }
  int master = -1, slave = -1;
};

/// A visit from the greeting to the closing: one right answer, then quit.
void PlayAVisit(Caller& caller, const std::string& name, const std::string& enter) {
  ASSERT_TRUE(caller.WaitFor("Sends A Lorvo Howdy To " + name + "!")) << caller.seen();
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(caller.Send(enter));
  ASSERT_TRUE(caller.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(caller.Send("1" + enter));
  ASSERT_TRUE(caller.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(caller.Send("5" + enter));
  ASSERT_TRUE(caller.WaitFor("Press Enter To Exit"));
  ASSERT_TRUE(caller.Send(enter));
  ASSERT_TRUE(caller.WaitFor("Thanks For Playing Lorvo Trivia"));
}

/// Nothing for the sysop on the caller's screen: no message of the door's,
/// no path of the board's, no console (ncurses would switch screens).
void ExpectNothingForTheSysop(const std::string& seen, const std::string& board_root) {
  for (const std::string& text : {std::string("lorvo:"), std::string("Could not"), std::string("Drop file"),
                                  board_root, std::string("\x1b[?1049h"), std::string("\x1b(B")})
    EXPECT_EQ(seen.find(text), std::string::npos) << "the caller saw: " << text;
}

std::vector<std::string> SynchronetEnvironment(const BoardFolders& board) {
  std::string root = board.root.path();
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + root,
          "SBBSNODE=" + root + "/node1/", "SBBSNNUM=1",
          "SBBSCTRL=" + root + "/ctrl/", "SBBSDATA=" + root + "/data/",
          "SBBSEXEC=" + root + "/exec/", "TERM=pc3"};
}

/// Synchronet, standard I/O: the pty as stdin, stdout and controlling
/// terminal, stderr a pipe the board logs and relays, the drop file in the
/// node folder with LF ends, the settings on the command line.
BoardStart SynchronetStdio(const BoardFolders& board, const Pty& pty, const std::string& drop) {
  BoardStart start;
  start.dir = board.Door();
  start.args = {"--com1", "stdio", "--drop-file", drop, "DOORCONF.CFG"};
  start.env = SynchronetEnvironment(board);
  start.stdin_fd = start.stdout_fd = pty.slave;
  start.controlling_terminal = true;
  return start;
}

TEST(Recipes, SynchronetStandardIoWithDoor32SysOrDoorSys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string caller;
  } cases[] = {
      {"DOOR32.SYS", Fixture("DOOR32-SBBS-LF.SYS"), "Jane Caller"},
      {"DOOR.SYS", testing_support::Lf(testing_support::SplitLines(Fixture("DOOR-52-CRLF.SYS"))), "WENDY CARTER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardFolders board;
    std::string drop = board.Drop("node1", c.name, c.bytes);
    Pty pty;
    termios cooked{};
    tcgetattr(pty.slave, &cooked);
    DoorProcess door(SynchronetStdio(board, pty, drop));
    Caller caller(pty.master);
    // Synchronet drops the byte after a CR while the caller's BINARY is off: Enter is a CR.
    PlayAVisit(caller, c.caller, "\r");
    ASSERT_TRUE(door.WaitExit(20));
    EXPECT_EQ(door.status(), 0);
    EXPECT_EQ(door.Stderr(), "");
    ExpectNothingForTheSysop(caller.seen(), board.root.path());
    // The pty is handed back as it was found.
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, cooked.c_lflag);
    EXPECT_TRUE(testing_support::FileExistsOnHost(board.Door("Lorvo.Win")));
    std::string now = ReadFile(drop);
    if (std::string(c.name) == "DOOR32.SYS") {
      EXPECT_EQ(now, c.bytes);  // nothing is written into DOOR32.SYS
    } else {
      EXPECT_NE(now, c.bytes);
      EXPECT_EQ(now.find('\r'), std::string::npos);  // written back with the board's LF ends
      EXPECT_EQ(testing_support::SplitLines(now).size(), 52u);
    }
  }
}

// A refused start (the drop file is not where the command line says) never
// reaches the caller, nor the stderr that Synchronet relays to him: it goes
// to the sysop's log.
TEST(Recipes, SynchronetRefusalGoesToTheSysopsLogOnly) {
  BoardFolders board;
  Pty pty;
  std::string log = board.root.path() + "/lorvo.log";
  std::filesystem::create_directories(board.root.path() + "/node1");
  BoardStart start = SynchronetStdio(board, pty, board.root.path() + "/node1/DOOR32.SYS");
  start.args.insert(start.args.begin(), {"--log", log});
  DoorProcess door(start);
  Caller caller(pty.master);
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 1);
  pty.HandedOver();
  caller.ReadToEnd(1);
  EXPECT_EQ(caller.seen(), "");
  EXPECT_EQ(door.Stderr(), "");
  EXPECT_NE(ReadFile(log).find("] Could not find ( " + board.root.path() + "/node1/DOOR32.SYS )!"),
            std::string::npos)
      << ReadFile(log) << door.Stderr();
}

// Synchronet's socket door: stdin and stdout /dev/null, the caller's socket
// inherited and named by DOOR32.SYS (comm type 2); the door speaks telnet on
// it. No signal comes: the caller's hang-up ends the door.
TEST(Recipes, SynchronetSocketDoorOnTheInheritedSocket) {
  std::signal(SIGPIPE, SIG_IGN);
  BoardFolders board;
  int sockets[2];
  ASSERT_TRUE(testing_support::StreamPair(sockets));
  const int handle = 7;
  const std::string written = testing_support::Lf(
      {"2", std::to_string(handle), "38400", "Synchronet 3.22", "5", "Jane Caller", "JaneC", "50", "45", "1", "2"});
  std::string drop = board.Drop("node2", "DOOR32.SYS", written);
  BoardStart start;
  start.dir = board.Door();
  start.args = {"--drop-file", drop, "DOORCONF.CFG"};
  start.env = SynchronetEnvironment(board);
  start.inherit = {{sockets[0], handle}};
  DoorProcess door(start);
  close(sockets[0]);
  Caller caller(sockets[1]);
  ASSERT_TRUE(caller.WaitFor("\xFF\xFB\x01\xFF\xFB\x03"));  // the door's telnet offers: WILL ECHO, WILL SGA
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing"));
  caller.HangUp();
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 0);
  EXPECT_EQ(ReadFile(drop), written);
}

/// A DOOR32.SYS handing over `handle` with `comm`, a 45-minute caller's.
std::string Door32(const std::string& comm, int handle) {
  return testing_support::Lf(
      {comm, std::to_string(handle), "38400", "Mystic 1.12", "5", "Jane Caller", "JaneC", "50", "45", "1", "2"});
}

/// The door as a board that hands its caller over in DOOR32.SYS starts it, with `more` before the usual words.
BoardStart HandingOver(const BoardFolders& board, const std::string& drop, std::vector<std::string> more = {}) {
  BoardStart start;
  start.dir = board.Door();
  more.insert(more.end(), {"--drop-file", drop, "DOORCONF.CFG"});
  start.args = more;
  start.env = {"PATH=/usr/bin:/bin"};
  return start;
}

// A handle that is no line a caller can be on (here the board's own file) is
// refused at once, the line and the handle named, and nothing is written to
// it; a comm type that is not a number is refused at once too, not read as a
// local call that holds the node.
TEST(Recipes, ADoor32SysThatNamesNoLineIsRefusedAtOnce) {
  const int handle = 7;
  BoardFolders board;
  const std::string file = board.root.path() + "/users.dat";
  WriteFile(file, "the board's own bytes");
  const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct Case {
    const char* comm;
    int status;
    std::string said;
  } cases[] = {
      {"2", 2,
       "line 2: handle 7 is a regular file, not a caller's line: comm type 2 (line 1) takes only a "
       "connected stream socket"},
      // The local screen's row ends at 80 columns, in the message.
      {"telnet", 1, "Drop file ( " + board.root.path() + "/node2/DOOR32.SYS ) line 1, the comm type,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comm);
    BoardStart start = HandingOver(board, board.Drop("node2", "DOOR32.SYS", Door32(c.comm, handle)));
    start.inherit = {{fd, handle}};
    DoorProcess door(start);
    ASSERT_TRUE(door.WaitExit(20));
    EXPECT_EQ(door.status(), c.status);
    EXPECT_NE(door.Stderr().find(c.said), std::string::npos) << door.Stderr();
    EXPECT_EQ(ReadFile(file), "the board's own bytes");
  }
  close(fd);
}

// Mystic's D3 with the Synchronet line added: the setting wins, the caller
// on stdio plays, and the sysop's log says that the handed socket was passed over.
TEST(Recipes, ASettingOverAHandedSocketIsLogged) {
  std::signal(SIGPIPE, SIG_IGN);
  const int handle = 7;
  BoardFolders board;
  int handed[2], stdio[2];
  ASSERT_TRUE(testing_support::StreamPair(handed));
  ASSERT_TRUE(testing_support::StreamPair(stdio));
  const std::string log = board.root.path() + "/lorvo.log";
  BoardStart start =
      HandingOver(board, board.Drop("temp2", "DOOR32.SYS", Door32("2", handle)), {"--com1", "stdio", "--log", log});
  start.inherit = {{handed[0], handle}};
  start.stdin_fd = start.stdout_fd = stdio[0];
  DoorProcess door(start);
  close(handed[0]);
  close(stdio[0]);
  Caller caller(stdio[1]);
  PlayAVisit(caller, "Jane Caller", "\r");
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 0);
  EXPECT_NE(ReadFile(log).find("] node 2: LORVO_COM1=stdio is the caller's line, not handle 7 that drop file ( " +
                               board.root.path() + "/temp2/DOOR32.SYS ) hands over"),
            std::string::npos)
      << ReadFile(log);
  close(handed[1]);
}

// ENiGMA: the pty as all three descriptors, an environment of exactly PWD and
// TERM=xterm (no PATH), door32.sys in lower case with comm type 2 and handle
// -1, the caller's Enter as CR LF, which is one Enter: the answer is scored
// and the LF never answers the next prompt.
TEST(Recipes, EnigmaAbracadabraOnStdio) {
  BoardFolders board;
  std::string drop = board.Drop("drop/node2", "door32.sys", Fixture("door32-enigma.sys"));
  Pty pty;
  BoardStart start;
  start.dir = board.Door();
  start.args = {"--drop-file", drop, "DOORCONF.CFG"};
  start.env = {"PWD=" + board.Door(), "TERM=xterm"};
  start.stdin_fd = start.stdout_fd = start.stderr_fd = pty.slave;
  start.controlling_terminal = true;
  DoorProcess door(start);
  pty.HandedOver();
  Caller caller(pty.master);
  PlayAVisit(caller, "nightowl", "\r\n");
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 0);
  caller.ReadToEnd(1);
  EXPECT_NE(caller.seen().find("Time(s) And Your Score Is : 10  >>>"), std::string::npos) << caller.seen();
  EXPECT_EQ(caller.seen().find("You Missed It"), std::string::npos);
  ExpectNothingForTheSysop(caller.seen(), board.root.path());
  EXPECT_EQ(ReadFile(drop), Fixture("door32-enigma.sys"));  // nothing is written into DOOR32.SYS
  const std::string player = ReadFile(board.Door(game::PlayerFileName("nightowl")));
  ASSERT_EQ(player.size(), 3 * game::kPlayerRecordLength);
  auto record = [&](size_t k) { return game::PlayerRecordText(player.substr((k - 1) * game::kPlayerRecordLength)); };
  EXPECT_EQ(record(1), "nightowl");
  EXPECT_EQ(record(2), testing_support::FastClockDate());
  EXPECT_EQ(record(3), " 10");
  game::BulletinRecord posted = game::ParseBulletinRecord(ReadFile(board.Door("Lorvo.Win")));
  EXPECT_EQ(posted.name, pc::Fit("nightowl", game::kBulletinNameLength));
  EXPECT_EQ(posted.score, 10);
}

// A bare telnet listener (inetd, or systemd's Accept=yes): the connection as
// descriptors 0, 1 and 2, `--com1 fd:0,telnet`, a drop file the sysop keeps.
// Its stderr is the caller's socket: a write fault goes to syslog, not to him.
TEST(Recipes, InetdHandsTheSocketAsAllThree) {
  std::signal(SIGPIPE, SIG_IGN);
  BoardFolders board;
  // The guest's drop file in the door's folder, where the shipped script and unit look for it.
  WriteFile(board.Door("DOOR32.SYS"), testing_support::Lf({"2", "0", "0", "inetd", "1", "Guest Caller", "guest",
                                                           "10", "30", "1", "1"}));
  // A bulletin the door may not write: the fault is the sysop's to hear of.
  WriteFile(board.Door("Lorvo.Win"), "");
  ASSERT_EQ(chmod(board.Door("Lorvo.Win").c_str(), 0444), 0);
  int sockets[2];
  ASSERT_TRUE(testing_support::StreamPair(sockets));
  BoardStart start;
  start.dir = board.Door();
  start.args = {"--com1", "fd:0,telnet", "--drop-file", "DOOR32.SYS", "DOORCONF.CFG"};
  start.env = {"PATH=/usr/bin:/bin"};
  start.stdin_fd = start.stdout_fd = start.stderr_fd = sockets[0];
  DoorProcess door(start);
  close(sockets[0]);
  Caller caller(sockets[1]);
  ASSERT_TRUE(caller.WaitFor("\xFF\xFB\x01\xFF\xFB\x03"));
  PlayAVisit(caller, "Guest Caller", "\r\n");  // the telnet newline is one Enter
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 0);
  caller.ReadToEnd(2);
  ExpectNothingForTheSysop(caller.seen(), board.root.path());
  EXPECT_EQ(ReadFile(board.Door("Lorvo.Win")), "");
}

// A modem on a serial port (a pty pair stands in: the door opens the
// device's path, the modem's side is the master): DOOR.SYS from the board,
// the sysop's messages on stderr, which is not the caller's line.
TEST(Recipes, AModemOnASerialPort) {
  BoardFolders board;
  Pty modem;
  std::string device = ttyname(modem.slave);
  std::vector<std::string> lines = testing_support::SplitLines(Fixture("DOOR-52-CRLF.SYS"));
  lines[1] = "19200";
  std::string drop = board.Drop("node1", "DOOR.SYS", testing_support::CrLf(lines));
  WriteFile(board.Door("Lorvo.Win"), "");
  ASSERT_EQ(chmod(board.Door("Lorvo.Win").c_str(), 0444), 0);
  BoardStart start;
  start.dir = board.Door();
  start.args = {"DOORCONF.CFG", "--com1", device, "--drop-file", drop};
  start.env = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  DoorProcess door(start);
  Caller caller(modem.master);
  PlayAVisit(caller, "WENDY CARTER", "\r");
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 0);
  ExpectNothingForTheSysop(caller.seen(), board.root.path());
  EXPECT_NE(door.Stderr().find("lorvo: node 2: Could not write ( Lorvo.Win ): it is read-only!"), std::string::npos)
      << door.Stderr();
  // The minutes left: 45, and 5 earned, less the part of a minute played.
  int left = std::stoi(testing_support::TextLines(ReadFile(drop)).at(18));
  EXPECT_TRUE(left == 49 || left == 50) << left;
}

// No settings at all, as a board that knows nothing of the door starts it: a
// caller the drop file puts on COM1 is on stdio, there is no console on his
// pty, and a write fault reaches neither him nor the stderr the board relays.
TEST(Recipes, NoSettingsPutTheCallerOnStdioWithoutAConsole) {
  BoardFolders board;
  std::string drop = board.Drop("node1", "DOOR.SYS", Fixture("DOOR-52-CRLF.SYS"));
  WriteFile(board.Door("Lorvo.Win"), "");
  ASSERT_EQ(chmod(board.Door("Lorvo.Win").c_str(), 0444), 0);
  Pty pty;
  BoardStart start;
  start.dir = board.Door();
  start.args = {"DOORCONF.CFG", "--drop-file", drop};
  start.env = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  start.stdin_fd = start.stdout_fd = pty.slave;
  start.controlling_terminal = true;
  DoorProcess door(start);
  Caller caller(pty.master);
  PlayAVisit(caller, "WENDY CARTER", "\r");
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 0);
  EXPECT_EQ(door.Stderr(), "");
  ExpectNothingForTheSysop(caller.seen(), board.root.path());
}

}  // namespace
