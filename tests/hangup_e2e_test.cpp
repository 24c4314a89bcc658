// The built door with callers who hang up at every kind of moment, and with
// the signals a BBS sends: the door ends at once, writes the drop file back,
// and leaves the player file and the bulletin as they were or fully updated.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "built_door.h"
#include "door/number_text.h"

namespace {

using testing_support::Board;
using testing_support::BulletinBytes;
using testing_support::Call;
using testing_support::CallEndLine;
using testing_support::Caller;
using testing_support::DoorOptions;
using testing_support::LineKind;
using testing_support::MaskRecentDates;
using testing_support::NowSeconds;
using testing_support::PlayerFileBytes;
using testing_support::PtyConsole;
using testing_support::TextLines;
using testing_support::Today;

using testing_support::kBulletin;
using testing_support::kLongAgo;
using testing_support::kPlayerFile;
using testing_support::Seed;
using testing_support::SeedReturningPlayer;
using testing_support::LongQuestions;

/// The caller's Enter on a raw line.
constexpr char kEnter[] = "\r";

/// What a visit may leave in the player file and the bulletin.
enum class After {
  kAbsent,       // the file was never made
  kBefore,       // untouched
  kCreated,      // a new player's file: records 1 and 2
  kStartPosted,  // a returning player's start: the bulletin record's date refreshed
  kClosed,       // the closing: the total raised by the visit's score, dated today
};

std::string ExpectedPlayerFile(After after, const Seed& seed, int score) {
  switch (after) {
    case After::kAbsent:
      return "(absent)";
    case After::kBefore:
    case After::kStartPosted:
      return seed.player;
    case After::kCreated:
      return PlayerFileBytes({"JANE CALLER", Today()});
    case After::kClosed:
      return PlayerFileBytes({"JANE CALLER", Today(), door::NumberText(static_cast<float>(120 + score))});
  }
  return {};
}

std::string ExpectedBulletin(After after, const Seed& seed, int score) {
  std::string bytes = seed.bulletin;
  switch (after) {
    case After::kAbsent:
      return "(absent)";
    case After::kBefore:
    case After::kCreated:
      return seed.bulletin;
    case After::kStartPosted:
      return bytes.replace(43, 43, BulletinBytes("JANE CALLER", 120, Today()));
    case After::kClosed:
      return bytes.replace(43, 43, BulletinBytes("JANE CALLER", 120 + score, Today()));
  }
  return {};
}

/// DOOR.SYS came back whole: 30 lines, the caller's, with the seconds left
/// sixty times the minutes left, neither of them the 9999 written before.
void ExpectDoorSysWrittenBack(const Board& board, const std::string& what) {
  std::vector<std::string> lines = TextLines(board.Read("DOOR.SYS"));
  ASSERT_EQ(lines.size(), 30u) << what << "\n" << board.Read("DOOR.SYS");
  EXPECT_EQ(lines[0], "COM1:") << what;
  EXPECT_EQ(lines[9], "JANE CALLER") << what;
  double seconds = door::TextValue(lines[17]);
  double minutes = door::TextValue(lines[18]);
  EXPECT_NE(lines[17], "9999") << what;
  EXPECT_EQ(seconds, minutes * 60) << what;
  EXPECT_GT(minutes, 0) << what;
  EXPECT_LE(minutes, 70) << what;
}

/// These tests measure seconds: the door runs on the real clock.
DoorOptions RealClock(DoorOptions options = {}) {
  options.clock_rate = testing_support::kRealClock;
  return options;
}

/// Hangs up and returns the seconds from the hang-up to the door's end.
double HangUpAndTime(Call& call) {
  bool running = !call.door->PollExit();
  double hung_up = NowSeconds();
  call.caller->HangUp();
  if (!call.door->WaitExit(5)) return 99;  // a hang guard only: the figure is reported
  return running ? call.door->exit_time() - hung_up : 0;
}

/// Runs every case at once, each on a thread of its own: the visits' fixed
/// pauses take most of their time.
template <typename Case>
void RunEachAtOnce(const std::vector<Case>& cases, const std::function<void(const Case&)>& run) {
  std::vector<std::thread> threads;
  for (const Case& c : cases) threads.emplace_back([&run, &c] { run(c); });
  for (std::thread& t : threads) t.join();
}

void Report(const std::string& what, double seconds) {
  std::printf("[ measure  ] %s: %.3f s\n", what.c_str(), seconds);
}

struct HangUpCase {
  const char* moment;
  LineKind line;
  bool returning;   // the caller has a player file and a bulletin record
  bool long_texts;  // the question and its answer are far longer than the buffers
  int buffer;  // the line's kernel buffers (0: the system's own)
  /// The sysop's console is a pty the test types on (for a chat).
  bool console;
  /// Plays to the moment of the hang-up.
  std::function<void(Caller&, PtyConsole*)> play;
  After player_after;
  After bulletin_after;
  int score;
};

/// A returning player's way to the first question.
void ToFirstQuestion(Caller& c) {
  ASSERT_TRUE(c.WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(c.Send(kEnter));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
}

/// One right answer, then quit at the next question.
void RightAnswerThenQuit(Caller& c) {
  ToFirstQuestion(c);
  ASSERT_TRUE(c.Send(std::string("1") + kEnter));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(c.Send(std::string("5") + kEnter));
}

TEST(HangUp, AtEveryKindOfMomentTheDoorEndsAndTheFilesStayWhole) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<HangUpCase> cases = {
      {"in the title's timed pause (telnet)", LineKind::kTelnet, false, false, 0, false,
       [](Caller& c, PtyConsole*) { ASSERT_TRUE(c.WaitFor("Sends A Lorvo Howdy To JANE CALLER!")); }, After::kAbsent,
       After::kAbsent, 0},
      {"in the new player's pauses, his file just made", LineKind::kSocket, false, false, 0, false,
       [](Caller& c, PtyConsole*) { ASSERT_TRUE(c.WaitFor("We Will Create A Player Data File For You!")); }, After::kCreated,
       After::kAbsent, 0},
      {"at the start prompt (pty)", LineKind::kPty, true, false, 0, false,
       [](Caller& c, PtyConsole*) { ASSERT_TRUE(c.WaitFor("Press Enter To Start Playing")); }, After::kBefore,
       After::kStartPosted, 0},
      {"while long questions wait for a slow reader", LineKind::kSocket, true, true, 4096, false,
       [](Caller& c, PtyConsole*) { testing_support::SkipsAhead(c); }, After::kBefore, After::kStartPosted, 0},
      {"with the answer's echo and the banner still to go", LineKind::kSocket, true, false, 0, false,
       [](Caller& c, PtyConsole*) {
         ToFirstQuestion(c);
         ASSERT_TRUE(c.Send(std::string("1") + kEnter));
       },
       After::kBefore, After::kStartPosted, 0},
      {"at the exit prompt, after the closing's update", LineKind::kSocket, true, false, 0, false,
       [](Caller& c, PtyConsole*) {
         RightAnswerThenQuit(c);
         ASSERT_TRUE(c.WaitFor("Press Enter To Exit"));
       },
       After::kClosed, After::kClosed, 10},
      {"while long questions wait for a slow reader (pty)", LineKind::kPty, true, true, 0, false,
       [](Caller& c, PtyConsole*) { testing_support::SkipsAhead(c); }, After::kBefore, After::kStartPosted, 0},
      {"in a chat", LineKind::kSocket, true, false, 0, true,
       [](Caller& c, PtyConsole* console) {
         ASSERT_TRUE(c.WaitFor("Press Enter To Start Playing"));
         console->Type("\x1b[21~");  // F10: the sysop starts a chat
         ASSERT_TRUE(c.WaitFor("This is SAM SYSOP. ")) << console->Output().size();
         ASSERT_TRUE(c.Send("hello sysop"));
         ASSERT_TRUE(c.WaitForPlain("hello sysop"));
       },
       After::kBefore, After::kStartPosted, 0},
      {"during the closing lines (telnet)", LineKind::kTelnet, true, false, 0, false,
       [](Caller& c, PtyConsole*) {
         RightAnswerThenQuit(c);
         ASSERT_TRUE(c.WaitFor("Press Enter To Exit"));
         ASSERT_TRUE(c.Send("\r\n"));
         ASSERT_TRUE(c.WaitFor("Thanks For Playing"));
       },
       After::kClosed, After::kClosed, 10},
  };
  RunEachAtOnce<HangUpCase>(cases, [](const HangUpCase& hc) {
    SCOPED_TRACE(hc.moment);
    Board board;
    Seed seed;
    if (hc.returning) seed = SeedReturningPlayer(board);
    if (hc.long_texts) board.Write("LORVO.DAT", LongQuestions());
    std::unique_ptr<PtyConsole> console = hc.console ? std::make_unique<PtyConsole>() : nullptr;
    DoorOptions options;
    if (console) {
      options.local = console->device();
      options.env = PtyConsole::Environment();
    }
    Call call(board, hc.line, hc.buffer, RealClock(options));
    ASSERT_TRUE(call.door && call.caller);
    hc.play(*call.caller, console.get());
    double seconds = HangUpAndTime(call);
    Report(std::string("hang-up to exit, ") + hc.moment, seconds);
    ASSERT_TRUE(call.door->exited()) << "the door did not end";
    EXPECT_LT(seconds, 5);
    EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
    ExpectDoorSysWrittenBack(board, hc.moment);
    EXPECT_EQ(MaskRecentDates(board.ReadOrAbsent(kPlayerFile)),
              MaskRecentDates(ExpectedPlayerFile(hc.player_after, seed, hc.score)));
    EXPECT_EQ(MaskRecentDates(board.ReadOrAbsent(kBulletin)),
              MaskRecentDates(ExpectedBulletin(hc.bulletin_after, seed, hc.score)));
  });
}

TEST(HangUps, AHangUpOfTheConsoleEndsALocalCallInOrder) {
  // A local call (COM0) has the console for its line: the sysop's terminal
  // closing, or SIGHUP, ends it as a lost carrier ends a caller's, logged.
  for (bool sighup : {false, true}) {
    SCOPED_TRACE(sighup ? "SIGHUP" : "the terminal closed");
    testing_support::SampleBbs bbs;
    testing_support::WriteFile(bbs.Path("DOOR.SYS"),
                               testing_support::CrLf(testing_support::DoorSysLines({"COM0:", "0", 1, "JANE DOE", "9999", 60})));
    PtyConsole console;
    DoorOptions options;
    options.local = console.device();
    options.env = PtyConsole::Environment();
    testing_support::DoorProcess door(bbs.path(), options);
    ASSERT_TRUE(console.WaitFor("Press Enter To Start Playing")) << door.Stderr();
    if (sighup)
      door.Signal(SIGHUP);
    else
      console.HangUp();
    ASSERT_TRUE(door.WaitExit(5)) << "the door holds the node";  // a hang guard: five minutes before
    EXPECT_EQ(door.status(), 0) << door.Stderr();
    EXPECT_EQ(CallEndLine(door.Stderr()), "lorvo: node 1, JANE DOE, # minutes left: console hung up");
    std::vector<std::string> drop = TextLines(testing_support::ReadFile(bbs.Path("DOOR.SYS")));
    ASSERT_EQ(drop.size(), 30u);
    EXPECT_NE(drop[17], "9999") << "written back";
  }
}

// --- signals ---

/// The minutes figure of a PCBoard 14 record (offset 78, 16-bit little-endian).
int Pcboard14Minutes(const std::string& record) {
  if (record.size() < 80) return -1;
  return static_cast<int16_t>(static_cast<uint8_t>(record[78]) | (static_cast<uint8_t>(record[79]) << 8));
}

struct SignalCase {
  const char* what;
  std::vector<int> signals;
  /// The caller reads nothing from a long question on (his line backs up).
  bool stalled;
  /// The orderly ending's closing lines reach the caller.
  bool closing_lines_sent;
  /// How the call ended, as stderr tells it at the end.
  const char* ending;
};

TEST(Signals, EndTheDoorInOrderAndCreditTheMinutesOnce) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<SignalCase> cases = {
      {"SIGHUP", {SIGHUP}, false, false, "carrier lost"},
      {"SIGTERM", {SIGTERM}, false, true, "signal SIGTERM"},
      {"SIGINT", {SIGINT}, false, true, "signal SIGINT"},
      {"SIGQUIT", {SIGQUIT}, false, true, "signal SIGQUIT"},
      {"two SIGTERMs", {SIGTERM, SIGTERM}, false, true, "signal SIGTERM"},
      {"SIGTERM, then SIGHUP", {SIGTERM, SIGHUP}, false, false, "signal SIGTERM"},
      {"SIGTERM while the caller reads nothing", {SIGTERM}, true, false, "signal SIGTERM"},
  };
  RunEachAtOnce<SignalCase>(cases, [](const SignalCase& sc) {
    SCOPED_TRACE(sc.what);
    Board board("JANE CALLER", Board::Drop::kPcboard14);
    Seed seed = SeedReturningPlayer(board);
    if (sc.stalled) board.Write("LORVO.DAT", LongQuestions());
    Call call(board, LineKind::kSocket, sc.stalled ? 4096 : 0, RealClock());
    ASSERT_TRUE(call.door && call.caller);
    Caller& caller = *call.caller;
    int credited = 0;
    if (sc.stalled) {
      testing_support::SkipsAhead(caller);
    } else {
      ToFirstQuestion(caller);
      ASSERT_TRUE(caller.Send(std::string("1") + kEnter));  // five minutes more
      credited = 5;
      ASSERT_TRUE(caller.WaitFor("To Return To TEST BBS: "));
    }
    double sent = NowSeconds();
    call.door->Signal(sc.signals[0]);
    if (sc.signals.size() > 1) {
      // The second comes while the ending runs: when its first closing line reaches the caller.
      ASSERT_TRUE(caller.WaitFor("Thanks For Playing Lorvo Trivia", 8)) << caller.seen();
      call.door->Signal(sc.signals[1]);
    }
    bool ended = sc.stalled ? call.door->WaitExit(8) : call.door->WaitExitReading(caller, 8);
    ASSERT_TRUE(ended) << "the door did not end";
    caller.ReadToEnd(1);
    Report(std::string("signal to exit, ") + sc.what, call.door->exit_time() - sent);
    EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
    EXPECT_EQ(CallEndLine(call.door->Stderr()), std::string("lorvo: node 1, JANE CALLER, # minutes left: ") + sc.ending);
    if (sc.closing_lines_sent) {
      EXPECT_NE(caller.seen().find("Thanks For Playing Lorvo Trivia"), std::string::npos);
    }

    std::string record = board.Read("PCBOARD.SYS");
    ASSERT_EQ(record.size(), board.drop_before.size());
    EXPECT_EQ(Pcboard14Minutes(record), Pcboard14Minutes(board.drop_before) + credited);
    // Every other byte is as the board wrote it; the flags come back in the
    // door's own form (-1, then 0 and a blank, and no call flag).
    EXPECT_EQ(record.substr(0, 4), board.drop_before.substr(0, 4));
    EXPECT_EQ(record.substr(4, 5), "-10  ");
    EXPECT_EQ(record.substr(9, 69), board.drop_before.substr(9, 69));
    EXPECT_EQ(record.substr(80), board.drop_before.substr(80));
    EXPECT_EQ(board.Read(kPlayerFile), seed.player);
    EXPECT_EQ(MaskRecentDates(board.Read(kBulletin)),
              MaskRecentDates(ExpectedBulletin(After::kStartPosted, seed, 0)));
  });
}

}  // namespace
