// The daily challenge on the built door: nodes of one board on the same day
// and the next (libfaketime sets the day), one attempt refused on a second
// node at once, fifty doors finishing at once, and a game on every kind of
// line the main game is played on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "board_recipe.h"
#include "built_door.h"
#include "daily/month_file.h"
#include "daily_play.h"
#include "pc/dos_files.h"

namespace {

using testing_support::Caller;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int kQuestions = 5;

std::string NodeName(int node) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "NODE%02d", node);
  return buf;
}

/// A board with the easy questions (key 1 is right) and a key file.
void SetUpBoard(const TempDir& dir) {
  WriteFile(dir.path() + "/LORVO.DAT", testing_support::EasyQuestions());
  WriteFile(dir.path() + "/daily.key", "our league key\n");
}

/// The door of a node on the daily challenge, its clock starting at `start`
/// ("2026-11-30 12:00:00"), `rate` times as fast. Each answer may take 99
/// seconds of it, so that a busy machine's callers answer in time.
testing_support::Call DailyCall(const TempDir& dir, int node, const std::string& caller, const std::string& start,
                                std::vector<std::string> more = {}, int rate = testing_support::kFastClockRate) {
  testing_support::SetUpNode(dir.path(), NodeName(node), {.node = node, .caller = caller});
  DoorOptions options;
  options.args = {NodeName(node) + ".CFG",
                  "--daily",
                  "--daily-questions",
                  std::to_string(kQuestions),
                  "--daily-key-file",
                  dir.path() + "/daily.key",
                  "--daily-zone",
                  "UTC",
                  "--daily-seconds",
                  "99",
                  "--log",
                  dir.path() + "/" + NodeName(node) + ".LOG"};
  options.args.insert(options.args.end(), more.begin(), more.end());
  options.clock_rate = testing_support::kRealClock;
  options.env = {{"LD_PRELOAD", LORVO_FAKETIME_LIB},
                 {"FAKETIME", "@" + start + " x" + std::to_string(rate)},
                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  return testing_support::Call(dir.path(), options);
}

bool PlayDaily(Caller& c, int rights, bool rules = true) {
  return testing_support::PlayDaily(c, kQuestions, rights, rules);
}

/// The numbers of the questions the caller was asked, in order.
std::vector<int> Asked(const std::string& seen) {
  std::vector<int> numbers;
  const std::string prefix = "What is the answer to question ";
  for (size_t at = seen.find(prefix); at != std::string::npos; at = seen.find(prefix, at + 1)) {
    size_t digits = at + prefix.size(), end = digits;
    while (end < seen.size() && std::isdigit(static_cast<unsigned char>(seen[end]))) ++end;
    if (end > digits && end < seen.size() && seen[end] == '?') numbers.push_back(std::stoi(seen.substr(digits, end - digits)));
  }
  return numbers;
}

#define SKIP_WITHOUT_FAKETIME() \
  if (*LORVO_FAKETIME_LIB == '\0') GTEST_SKIP() << "libfaketime sets the day"

TEST(DailyNodes, TwoNodesOnTheSameDayGetTheSameSetAndTheNextDayAnother) {
  SKIP_WITHOUT_FAKETIME();
  std::signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  SetUpBoard(dir);
  std::vector<std::vector<int>> sets;
  // CALLER ONE saw the rules in November: December does not show them again.
  const std::tuple<const char*, const char*, bool> visits[] = {{"CALLER ONE", "2026-11-30 12:00:00", true},
                                                              {"CALLER TWO", "2026-11-30 21:00:00", true},
                                                              {"CALLER ONE", "2026-12-01 09:00:00", false}};
  int node = 0;
  for (const auto& [caller, start, rules] : visits) {
    testing_support::Call call = DailyCall(dir, ++node, caller, start);
    ASSERT_TRUE(call.door && call.caller);
    EXPECT_TRUE(PlayDaily(*call.caller, 2, rules)) << call.caller->seen();
    ASSERT_TRUE(call.door->WaitExit(10));
    EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
    sets.push_back(Asked(call.caller->seen()));
    ASSERT_EQ(sets.back().size(), static_cast<size_t>(kQuestions)) << call.caller->seen();
  }
  EXPECT_EQ(sets[0], sets[1]);
  EXPECT_NE(sets[0], sets[2]);
  // The sysop sees the same set for each day.
  pc::DosFiles files(dir.path());
  daily::MonthFile november(files, {2026, 11}), december(files, {2026, 12});
  EXPECT_EQ(november.Find("CALLER ONE")->On(30).attempt, daily::Attempt::kFinished);
  EXPECT_EQ(december.Find("CALLER ONE")->On(1).attempt, daily::Attempt::kFinished);
}

TEST(DailyNodes, TheSameCallerOnTwoNodesAtOncePlaysOnce) {
  SKIP_WITHOUT_FAKETIME();
  std::signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  SetUpBoard(dir);
  testing_support::Call one = DailyCall(dir, 1, "JANE CALLER", "2026-11-30 12:00:00");
  testing_support::Call two = DailyCall(dir, 2, "JANE CALLER", "2026-11-30 12:00:00");
  ASSERT_TRUE(one.door && one.caller && two.door && two.caller);
  for (Caller* c : {one.caller.get(), two.caller.get()})
    ASSERT_TRUE(c->WaitFor("Press Enter To Go On!", 60) && c->Send("\r") &&
                c->WaitFor("Press Enter To Start Today's Challenge!", 60));
  // Both press Enter together: one node records the attempt, the other finds it.
  ASSERT_TRUE(one.caller->Send("\r") && two.caller->Send("\r"));
  std::vector<Caller*> playing, refused;
  for (Caller* c : {one.caller.get(), two.caller.get()}) {
    for (int i = 0; i < 600 && c->seen().find("Question 1 Of") == std::string::npos &&
                    c->seen().find("You Have Played Today's Challenge") == std::string::npos;
         ++i)
      c->ReadSome(100);
    (c->seen().find("Question 1 Of") != std::string::npos ? playing : refused).push_back(c);
  }
  ASSERT_EQ(playing.size(), 1u);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0]->seen().find("Your Score So Far Today Is 0."), std::string::npos);
  for (Caller* c : {one.caller.get(), two.caller.get()}) c->HangUp();
  EXPECT_TRUE(one.door->WaitExit(30));
  EXPECT_TRUE(two.door->WaitExit(30));
  pc::DosFiles files(dir.path());
  std::optional<daily::PlayerMonth> jane = daily::MonthFile(files, {2026, 11}).Find("JANE CALLER");
  ASSERT_TRUE(jane);
  EXPECT_EQ(jane->days, 1u);
  EXPECT_EQ(jane->On(30).attempt, daily::Attempt::kStarted);
}

TEST(DailyNodes, TheBoardsAfterFiftyDoorsFinishAtOnce) {
  SKIP_WITHOUT_FAKETIME();
  std::signal(SIGPIPE, SIG_IGN);
  constexpr int kNodes = 50;
  TempDir dir;
  SetUpBoard(dir);
  struct Visit {
    std::unique_ptr<DoorProcess> door;
    std::unique_ptr<Caller> caller;
    int rights = 0;
    bool ok = false;
  };
  std::vector<Visit> visits(kNodes);
  for (int node = 1; node <= kNodes; ++node) {
    Visit& v = visits[static_cast<size_t>(node - 1)];
    v.rights = node % (kQuestions + 1);
    // Fifty doors on a busy machine queue for the month's lock, and a door
    // gives up on a lock after 30 seconds of its own clock: on the fast clock
    // a second and a half of real time, which two busy cores' queue of fifty
    // outlasts. On a clock four times as fast it is seven and a half seconds.
    // Without the speed bonus the scores do not hang on how busy the machine is.
    testing_support::Call call = DailyCall(dir, node, "CALLER " + std::to_string(node), "2026-11-30 12:00:00",
                                           {"--daily-speed-bonus", "off"}, 4);
    ASSERT_TRUE(call.door && call.caller);
    v.door = std::move(call.door);
    v.caller = std::move(call.caller);
  }
  std::vector<std::thread> threads;
  for (Visit& v : visits) threads.emplace_back([&v] { v.ok = PlayDaily(*v.caller, v.rights); });
  for (std::thread& t : threads) t.join();
  std::vector<uint32_t> expected;
  for (Visit& v : visits) {
    const int node = static_cast<int>(&v - visits.data()) + 1;
    EXPECT_TRUE(v.ok) << v.caller->seen().substr(v.caller->seen().size() > 400 ? v.caller->seen().size() - 400 : 0)
                      << "\nthe sysop's messages:\n"
                      << testing_support::ReadFile(dir.path() + "/" + NodeName(node) + ".LOG");
    ASSERT_TRUE(v.door->WaitExit(10));
    EXPECT_EQ(v.door->status(), 0) << v.door->Stderr();
    expected.push_back(static_cast<uint32_t>(10 * v.rights));
  }
  std::sort(expected.rbegin(), expected.rend());

  pc::DosFiles files(dir.path());
  daily::MonthFile month(files, {2026, 11});
  std::vector<daily::PlayerMonth> players;
  ASSERT_EQ(month.ReadPlayers(players), 0);
  ASSERT_EQ(players.size(), static_cast<size_t>(kNodes));
  // The 33rd start among them doubled the table of 64.
  EXPECT_EQ(testing_support::ReadFile(dir.path() + "/" + daily::MonthFileName({2026, 11})).size(),
            (daily::kRecordsBeforePlayers + 2 * daily::kFirstPlayerRecords) * daily::kMonthRecordLength);
  for (const daily::PlayerMonth& p : players) {
    int node = std::stoi(p.name.substr(7));
    EXPECT_EQ(p.On(30).score, 10 * (node % (kQuestions + 1))) << p.name;
    EXPECT_EQ(p.On(30).attempt, daily::Attempt::kFinished) << p.name;
    EXPECT_EQ(p.days, 1u) << p.name;
  }
  daily::Boards boards;
  ASSERT_EQ(month.ReadBoards(30, "CALLER 6", boards), 0);  // CALLER 6 got nothing right
  EXPECT_EQ(boards.players_today, static_cast<size_t>(kNodes));
  ASSERT_EQ(boards.today.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(boards.today[i].score, expected[i]) << i;
  ASSERT_TRUE(boards.own);
  EXPECT_EQ(boards.own->place, static_cast<size_t>(std::count_if(expected.begin(), expected.end(), [](uint32_t s) { return s > 0; }) + 1));
  ASSERT_EQ(boards.month.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(boards.month[i].score, expected[i]) << i;
  // The last caller to finish saw all fifty on the day's board.
  size_t saw_fifty = 0;
  for (Visit& v : visits) saw_fifty += v.caller->seen().find("50 Players Today.") != std::string::npos;
  EXPECT_GE(saw_fifty, 1u);
}

// A game on each kind of line the main game is played on, started as a
// board starts the door (on the fast clock, 2026-12-21): the count in place
// on an ANSI caller's screen and the notice on a plain one's, the rules' box
// in the caller's character set, and the game on the month's file.
TEST(DailyLines, EveryKindOfLinePlaysTheGame) {
  std::signal(SIGPIPE, SIG_IGN);
  enum class Line { kSocketStdio, kPtyStdio, kHandedSocket, kHandedTelnet, kListen, kSerialDevice };
  struct Case {
    const char* what;
    Line line;
    bool ansi;
    bool utf8;
  };
  const Case cases[] = {
      {"a socket as stdio, ANSI", Line::kSocketStdio, true, false},
      {"a pty as stdio, plain", Line::kPtyStdio, false, false},
      {"a pty as stdio, ANSI in UTF-8", Line::kPtyStdio, true, true},
      {"a socket handed over as fd:5, plain in UTF-8", Line::kHandedSocket, false, true},
      {"the caller's telnet connection handed over as fd:5,telnet, ANSI", Line::kHandedTelnet, true, false},
      {"a telnet caller through listen:, plain", Line::kListen, false, false},
      {"a telnet caller through listen:, ANSI in UTF-8", Line::kListen, true, true},
      {"a serial device (a pty's other side), ANSI", Line::kSerialDevice, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    SetUpBoard(dir);
    testing_support::SetUpNode(dir.path(), "NODE01", {.caller = "LINE CALLER", .graphics = c.ansi ? "GR" : "NG"});
    testing_support::BoardStart start;
    start.dir = dir.path();
    start.args = {"NODE01.CFG",
                  "--daily",
                  "--daily-questions",
                  std::to_string(kQuestions),
                  "--daily-speed-bonus",
                  "off",
                  "--daily-seconds",
                  "99",
                  "--log",
                  dir.path() + "/NODE01.LOG"};
    if (c.utf8) start.args.insert(start.args.end(), {"--charset", "utf8"});
    start.env = {"PATH=/usr/bin:/bin", "TERM=xterm"};
    int door_end = -1, caller_end = -1;
    std::string device;
    testing_support::ListenAddress address;
    switch (c.line) {
      case Line::kSocketStdio:
      case Line::kHandedSocket:
      case Line::kHandedTelnet: {
        int sockets[2];
        ASSERT_TRUE(testing_support::StreamPair(sockets));
        door_end = sockets[0];
        caller_end = sockets[1];
        break;
      }
      case Line::kPtyStdio:
      case Line::kSerialDevice: ASSERT_TRUE(testing_support::PtyPair(caller_end, door_end, &device)); break;
      case Line::kListen: address = testing_support::FreeListenAddress(); break;
    }
    switch (c.line) {
      case Line::kSocketStdio:
        start.args.insert(start.args.end(), {"--com1", "stdio"});
        start.stdin_fd = start.stdout_fd = door_end;
        break;
      case Line::kPtyStdio:
        start.args.insert(start.args.end(), {"--com1", "stdio"});
        start.stdin_fd = start.stdout_fd = door_end;
        start.controlling_terminal = true;
        break;
      case Line::kHandedSocket:
      case Line::kHandedTelnet:
        start.args.insert(start.args.end(), {"--com1", c.line == Line::kHandedTelnet ? "fd:5,telnet" : "fd:5"});
        start.inherit = {{door_end, 5}};
        break;
      case Line::kListen: start.args.insert(start.args.end(), {"--com1", address.Setting()}); break;
      case Line::kSerialDevice:
        start.args.insert(start.args.end(), {"--com1", device});  // the test keeps the pty's side open: the carrier
        break;
    }
    DoorProcess door(start);
    if (c.line == Line::kListen) caller_end = testing_support::ConnectTo(address);
    ASSERT_GE(caller_end, 0);
    Caller caller(caller_end);
    // The door has the line now (a serial device once it opened it): the
    // test's end of the door's side goes, so the door's close ends the line.
    if (c.line == Line::kSerialDevice) {
      EXPECT_TRUE(caller.WaitFor("PRESENTS THE LORVO TRIVIA DAILY CHALLENGE"));
    }
    if (door_end >= 0) close(door_end);
    // On an ANSI line the first question's count is drawn again in place before he answers.
    EXPECT_TRUE(testing_support::PlayDaily(caller, kQuestions, 2, true, 2, c.ansi ? "\x1B[u" : "")) << caller.seen();
    EXPECT_TRUE(door.WaitExit(20));
    EXPECT_EQ(door.status(), 0) << door.Stderr();
    const std::string& seen = caller.seen();
    if (c.ansi) {
      EXPECT_NE(seen.find("\x1B[s\r"), std::string::npos) << "the count drawn in place";
      EXPECT_EQ(seen.find("You Have 99 Seconds To Answer!"), std::string::npos);
    } else {
      EXPECT_NE(seen.find("You Have 99 Seconds To Answer!"), std::string::npos);
      EXPECT_EQ(seen.find('\x1B'), std::string::npos) << "no escape for a plain caller";
    }
    const bool telnet = c.line == Line::kHandedTelnet || c.line == Line::kListen;
    EXPECT_EQ(seen.rfind("\xFF\xFB\x01\xFF\xFB\x03", 0) == 0, telnet)
        << "the telnet offers first on a telnet line only";
    // The rules' box: its corner and rule as the caller's character set draws them.
    EXPECT_EQ(seen.find("\xE2\x95\x94\xE2\x95\x90") != std::string::npos, c.utf8);
    EXPECT_EQ(seen.find("\xC9\xCD") != std::string::npos, !c.utf8);
    pc::DosFiles files(dir.path());
    std::optional<daily::PlayerMonth> played = daily::MonthFile(files, {2026, 12}).Find("LINE CALLER");
    ASSERT_TRUE(played) << testing_support::ReadFile(dir.path() + "/NODE01.LOG");
    EXPECT_EQ(played->On(21).attempt, daily::Attempt::kFinished);
    EXPECT_EQ(played->On(21).score, 20);
  }
}

}  // namespace
