// The built program with a real caller: over a telnet connection through
// listen:, and on a pty handed over as stdio, as BBSes run native doors.

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "built_door.h"

namespace {

using testing_support::Board;
using testing_support::Caller;
using testing_support::ConnectTo;
using testing_support::DoorOptions;
using testing_support::DoorProcess;

/// The door with its caller on COM1 as `com1` says (and on `stdio` when given).
DoorOptions Line(const std::string& com1, int stdio = -1) {
  DoorOptions options;
  options.com1 = com1;
  options.stdio = stdio;
  return options;
}

/// Plays to the first question and quits; `enter` is what the caller's Enter key sends.
void PlayAVisit(Caller& caller, const std::string& enter) {
  ASSERT_TRUE(caller.WaitFor("Sends A Lorvo Howdy To JANE CALLER!"));
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(caller.Send(enter));
  ASSERT_TRUE(caller.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(caller.Send("5" + enter));
  ASSERT_TRUE(caller.WaitFor("Press Enter To Exit"));
  ASSERT_TRUE(caller.Send(enter));
  ASSERT_TRUE(caller.WaitFor("Thanks For Playing Lorvo Trivia"));
}

TEST(EndToEnd, EveryEnterATerminalSendsIsOneEnterOnARawLine) {
  // ENiGMA's pty gives its caller's CR LF or CR NUL; Synchronet passes its
  // telnet callers' whole on a socket. Each Enter answers, and no LF or NUL
  // is left over to answer the next question.
  struct Case {
    const char* what;
    testing_support::LineKind kind;
    std::string enter;
  } cases[] = {
      {"a pty as stdio, CR LF", testing_support::LineKind::kPty, "\r\n"},
      {"a pty as stdio, CR NUL", testing_support::LineKind::kPty, std::string("\r\0", 2)},
      {"a socket as stdio, CR LF", testing_support::LineKind::kSocket, "\r\n"},
      {"a socket as stdio, CR NUL", testing_support::LineKind::kSocket, std::string("\r\0", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    DoorOptions options;
    testing_support::Call call(board, c.kind, 0, options);
    ASSERT_TRUE(call.caller && call.door);
    PlayAVisit(*call.caller, c.enter);
    ASSERT_TRUE(call.door->WaitExit(10)) << call.door->Stderr();
    EXPECT_EQ(call.door->status(), 0);
    EXPECT_NE(board.DropFileLine(18), "9999");  // written back
  }
}

/// To the first question, where `keys` are typed; true when they quit the game.
bool TypedAtTheFirstQuestionQuit(Caller& caller, const std::string& keys) {
  if (!caller.WaitFor("Press Enter To Start Playing") || !caller.Send("\r")) return false;
  if (!caller.WaitFor("To Return To TEST BBS: ") || !caller.Send(keys)) return false;
  return caller.WaitFor("Press Enter To Exit", 10) && caller.Send("\r");
}

TEST(EndToEnd, BackspaceAsDelRubsOutOnEveryKindOfLine) {
  // PuTTY and xterm send DEL for Backspace: "2", DEL, "5", Enter is a 5 (quit),
  // on a handed-over socket, a telnet connection, a pty and a serial device.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string keys = "2\x7F" "5\r";
  for (testing_support::LineKind kind :
       {testing_support::LineKind::kSocket, testing_support::LineKind::kTelnet, testing_support::LineKind::kPty}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Board board;
    testing_support::Call call(board, kind);
    ASSERT_TRUE(call.caller && call.door);
    EXPECT_TRUE(TypedAtTheFirstQuestionQuit(*call.caller, keys));
    ASSERT_TRUE(call.door->WaitExitReading(*call.caller, 10)) << call.door->Stderr();
  }
  SCOPED_TRACE("a serial device");
  Board board;
  int master = -1, slave = -1;
  std::string device;
  ASSERT_TRUE(testing_support::PtyPair(master, slave, &device));
  DoorProcess door(board.path(), Line(device));
  Caller caller(master);
  EXPECT_TRUE(TypedAtTheFirstQuestionQuit(caller, keys));
  ASSERT_TRUE(door.WaitExitReading(caller, 10)) << door.Stderr();
  close(slave);
}

TEST(EndToEnd, AQuestionLongerThanTheTransmitRingShowsWhole) {
  Board board;
  board.Write("LORVO.DAT", testing_support::LongQuestions(12000));
  testing_support::Call call(board, testing_support::LineKind::kSocket);
  ASSERT_TRUE(call.caller && call.door);
  ASSERT_TRUE(call.caller->WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(call.caller->Send("\r"));
  EXPECT_TRUE(call.caller->WaitFor(std::string(12000, 'Q')));
  EXPECT_TRUE(call.caller->WaitFor(std::string(12000, '3')));  // the second line of choices
  ASSERT_TRUE(call.caller->WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(call.caller->Send("5\r"));
  ASSERT_TRUE(call.caller->WaitFor("Press Enter To Exit"));
  ASSERT_TRUE(call.caller->Send("\r"));
  ASSERT_TRUE(call.door->WaitExitReading(*call.caller, 10)) << call.door->Stderr();
}

TEST(EndToEnd, ATelnetCallerPlaysAVisitThroughListen) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  testing_support::ListenAddress address = testing_support::FreeListenAddress();
  DoorProcess door(board.path(), Line(address.Setting()));
  int s = ConnectTo(address);
  ASSERT_GE(s, 0);
  Caller caller(s);
  ASSERT_TRUE(caller.WaitFor("\xFF\xFB\x01\xFF\xFB\x03"));  // WILL ECHO, WILL SGA
  ASSERT_TRUE(caller.Send("\xFF\xFD\x01\xFF\xFD\x03"));
  PlayAVisit(caller, "\r\n");  // the telnet newline is one Enter
  ASSERT_TRUE(door.WaitExit(10)) << door.Stderr();
  EXPECT_EQ(door.status(), 0);
  caller.ReadToEnd(2);
  EXPECT_TRUE(caller.closed());  // one caller, and the door hung up at the end
  EXPECT_NE(board.DropFileLine(18), "9999");
}

TEST(EndToEnd, ACallerOnAPtyPlaysAVisitThroughStdio) {
  Board board;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  DoorProcess door(board.path(), Line("stdio", slave));
  close(slave);
  Caller caller(master);
  PlayAVisit(caller, "\r");  // a raw line: a terminal's Enter is CR
  ASSERT_TRUE(door.WaitExit(10)) << door.Stderr();
  EXPECT_EQ(door.status(), 0);
  EXPECT_NE(board.DropFileLine(18), "9999");
  // The raw line kept CR LF as sent: the door's line ends arrived untouched.
  EXPECT_NE(caller.seen().find("\r\n"), std::string::npos);
}

TEST(EndToEnd, ClosingTheConnectionMidVisitEndsTheDoor) {
  std::signal(SIGPIPE, SIG_IGN);
  Board board;
  testing_support::ListenAddress address = testing_support::FreeListenAddress();
  DoorProcess door(board.path(), Line(address.Setting()));
  int s = ConnectTo(address);
  ASSERT_GE(s, 0);
  Caller caller(s);
  ASSERT_TRUE(caller.WaitFor("Sends A Lorvo Howdy To JANE CALLER!"));  // the title's pause begins
  caller.HangUp();
  ASSERT_TRUE(door.WaitExit(5)) << door.Stderr();  // a hang guard; the time itself is measured, not asserted
  EXPECT_EQ(door.status(), 0);
  EXPECT_NE(board.DropFileLine(18), "9999");
}

TEST(EndToEnd, ClosingThePtyMidVisitEndsTheDoor) {
  Board board;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  DoorProcess door(board.path(), Line("stdio", slave));
  close(slave);
  Caller caller(master);
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing"));  // waiting at a prompt
  caller.HangUp();
  ASSERT_TRUE(door.WaitExit(5)) << door.Stderr();  // a hang guard; the time itself is measured, not asserted
  EXPECT_NE(board.DropFileLine(18), "9999");
}

TEST(EndToEnd, SighupWhileWaitingForTheCallerEndsTheDoor) {
  Board board;
  DoorProcess door(board.path(), Line(testing_support::FreeListenAddress().Setting()));
  // Once the door's handler is in, it is waiting (or about to wait) in poll for a caller.
  ASSERT_TRUE(door.WaitCatches(SIGHUP, 20));
  door.Signal(SIGHUP);
  ASSERT_TRUE(door.WaitExit(5)) << door.Stderr();
  EXPECT_EQ(door.status(), 0);
  EXPECT_NE(board.DropFileLine(18), "9999");
}

}  // namespace
