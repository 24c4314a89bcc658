// The door with a caller on the line: what the caller receives byte for byte,
// what he types, and every way a hang-up can meet the door.

#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/art.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "harness.h"
#include "pc/program_end.h"

namespace {

using testing_support::CrLf;
using testing_support::PrepareRemoteCall;
using testing_support::TestBbs;

const std::string kEsc = "\x1B";

/// Every file in a directory with its bytes, but the drop file.
std::map<std::string, std::string> GameFiles(const TestBbs& bbs) {
  std::map<std::string, std::string> files;
  if (DIR* d = opendir(bbs.dir.path().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || name == "DOOR.SYS") continue;
      files[name] = bbs.Read(name);
    }
    closedir(d);
  }
  return files;
}

/// The port was left as the driver set it (no PortClose), and the vectors are back.
void ExpectLeftOpenWithVectorsBack(TestBbs& bbs) {
  EXPECT_EQ(bbs.machine.uart(1)->ier(), 0x0F);
  EXPECT_EQ(bbs.machine.uart(1)->mcr() & pc::uart::kMcrOut2, pc::uart::kMcrOut2);
  EXPECT_EQ(bbs.machine.cpu().HandlerName(bbs.machine.cpu().ReadVector(0x0C)), "iret");
  EXPECT_EQ(bbs.machine.cpu().HandlerName(bbs.machine.cpu().ReadVector(0x21)), "dos-int21");
}

TEST(OpenCommPort, TheConnectSpeedAndDataBitsProgramThePort) {
  struct Case {
    int32_t speed;
    float data_bits;
    int port;
    uint16_t divisor;
    uint8_t lcr;
    const char* error;  // nullptr: the port opens
  };
  const Case cases[] = {
      {2400, 8, 1, 48, 0x03, nullptr},
      {38400, 8, 1, 3, 0x03, nullptr},
      {57600, 7, 1, 2, 0x1A, nullptr},
      {115200, 8, 1, 1, 0x03, nullptr},
      {14400, 8, 1, 0, 0, "Error -2  opening comm port"},
      {2400, 6, 1, 0, 0, "Error -4  opening comm port"},
      {2400, 8, 2, 0, 0, "Error -1  opening comm port"},  // COM2 is not wired
      {2400, 8, 3, 0, 0, "Error -1  opening comm port"},
  };
  for (const Case& c : cases) {
    TestBbs bbs;
    host::LinePeer& caller = bbs.AttachCaller(1);
    int status = bbs.RunDoor([&](door::Door& d) {
      testing_support::PrepareLocalCall(d);
      d.ctx().ConnectSpeed = c.speed;
      d.ctx().DataBits = c.data_bits;
      d.ctx().ComPortNumber = static_cast<float>(c.port);
      d.OpenCommPort();
    });
    std::string what = std::to_string(c.speed) + " bit/s, data bits " + std::to_string(c.data_bits);
    if (c.error) {
      EXPECT_EQ(status, 1) << what;
      EXPECT_TRUE(bbs.Saw(c.error)) << what << "\n" << bbs.screen().Dump();
      EXPECT_EQ(bbs.screen().At(1, 1).fg, 12) << what;
      EXPECT_EQ(bbs.machine.uart(1)->ier(), 0) << what << ": a failed open touches nothing";
    } else {
      EXPECT_EQ(status, 0) << what;
      EXPECT_EQ(caller.divisor(), c.divisor) << what;
      EXPECT_EQ(caller.line_control(), c.lcr) << what;
    }
    EXPECT_EQ(caller.received(), "") << what;
  }
}

TEST(RemoteOutput, TheCallerReceivesTheScreenByteForByte) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    caller.ClearReceived();
    d.Show("Hello", 0, 1, 14);
    d.BlankLines(1);
    d.Show("abc", 1, 0, 0);
    d.RubOutLine();
    d.ClearScreens();
  });
  EXPECT_EQ(caller.received(), kEsc + "[0;1;33mHello\r\n\r\n" + kEsc + "[0;37mabc\a\b \b\b \b\b \b" + kEsc + "[2J" + kEsc + "[H");
}

TEST(RemoteOutput, APlainTextCallerGetsNoEscapes) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d, 1, 2400, 0);
    caller.ClearReceived();
    d.BlinkNext = 1;
    d.Show("Blink", 0, 1, 10);
    d.ClearScreens();
  });
  std::string lines;
  for (int i = 0; i < 25; ++i) lines += "\r\n";
  EXPECT_EQ(caller.received(), "Blink\r\n" + lines);
}

TEST(RemoteOutput, TheTransmitWaitGoesAtTheLinesPace) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  caller.SetPace(16);  // a slow terminal: sixteen bytes per pump
  uint64_t idles = 0;
  std::string text(6000, 'z');
  bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    caller.ClearReceived();
    idles = bbs.machine.idle_count();
    d.SendRemote(text);
    idles = bbs.machine.idle_count() - idles;
    bbs.machine.Idle();  // the terminal takes what it still held
  });
  EXPECT_EQ(caller.received(), text);
  EXPECT_GT(idles, 100u);  // the door waited in Idle(), it did not spin
}

TEST(RemoteOutput, ATextLongerThanTheTransmitRingArrivesWhole) {
  // The ring holds 8191 characters: a longer text goes in pieces, on a
  // paced line and on one that takes all it is given.
  struct Case {
    size_t length;
    int pace;
  } cases[] = {{8191, 0}, {8192, 0}, {12000, 0}, {12000, 16}, {40000, 0}};
  for (const Case& c : cases) {
    TestBbs bbs;
    host::LinePeer& caller = bbs.AttachCaller(1);
    if (c.pace) caller.SetPace(c.pace);
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    bbs.RunDoor([&](door::Door& d) {
      PrepareRemoteCall(d);
      caller.ClearReceived();
      d.SendRemote(text);
      bbs.machine.Idle();  // the terminal takes what it still held
    });
    EXPECT_EQ(caller.received(), text) << c.length << " at pace " << c.pace;
  }
}

TEST(RemoteOutput, ALineThatTakesNothingForAMinuteIsALostCarrier) {
  struct Case {
    const char* name;
    size_t pace;       // bytes the terminal takes per pump (0: all it is given)
    double stall_at;   // seconds after the text began; -1: never
    double stall_for;  // -1: for good
    bool lost;
  };
  const Case cases[] = {
      {"stalled from the start", 0, 0, -1, true},
      {"stalled after ten slow seconds", 1, 10, -1, true},
      {"stalled for 59 seconds", 0, 0, 59, false},
      {"slow for two minutes, a byte at a time", 1, -1, -1, false},
  };
  const std::string text(4000, 'z');
  for (const Case& c : cases) {
    TestBbs bbs;
    host::LinePeer& caller = bbs.AttachCaller(1);
    caller.SetPace(c.pace);
    bool returned = false;
    double start = 0, now = 0, last_byte = 0;
    bbs.RunDoor([&](door::Door& d) {
      PrepareRemoteCall(d);
      d.ctx().ExitLine1 = "Bye now";
      caller.ClearReceived();
      start = bbs.clock.SecondsSinceMidnight();
      caller.on_byte = [&](uint8_t) { last_byte = now; };
      auto follow_the_script = [&] {
        now = bbs.clock.SecondsSinceMidnight() - start;
        caller.SetStalled(c.stall_at >= 0 && now >= c.stall_at && (c.stall_for < 0 || now < c.stall_at + c.stall_for));
      };
      follow_the_script();
      bbs.OnIdle(follow_the_script);
      d.SendRemote(text);
      returned = true;
      bbs.machine.Idle();  // the terminal takes what it still held
    });
    EXPECT_EQ(bbs.Saw("Carrier Dropped..."), c.lost) << c.name;
    EXPECT_EQ(returned, !c.lost) << c.name;
    if (c.lost) {
      // A minute after the line last took a byte, counted in whole seconds.
      EXPECT_GT(now - last_byte, 59) << c.name;
      EXPECT_LT(now - last_byte, 61.5) << c.name;
      EXPECT_LT(caller.received().size(), text.size()) << c.name;
    } else {
      EXPECT_EQ(caller.received(), text) << c.name;
    }
  }
}

TEST(RemoteOutput, TheTimeCheckRunsWhileTheOutputWaitsForTheLine) {
  // A slow line: 6000 bytes take nearly three minutes, two minutes are left.
  // The warning and the time-up ending come when they are due; their texts
  // go out after what the line still has to take (the warning's own is cut
  // short by the time-up ending that comes while it waits).
  TestBbs bbs(12 * 3600.0);
  host::LinePeer& caller = bbs.AttachCaller(1);
  caller.SetPace(1);
  double warned = 0, time_up = 0;
  int status = bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    d.ctx().ExitLine1 = "Bye now";
    d.ctx().LogoffMinute = 12 * 60 + 2;
    bbs.OnIdle([&] {
      if (!warned && d.LastWarning == 1) warned = bbs.clock.SecondsSinceMidnight() - 12 * 3600.0;
      if (!time_up && d.TimeUpStarted) time_up = bbs.clock.SecondsSinceMidnight() - 12 * 3600.0;
    });
    caller.ClearReceived();
    d.SendRemote(std::string(6000, 'z'));
  });
  EXPECT_EQ(status, 0);
  EXPECT_GE(warned, 60);
  EXPECT_LT(warned, 61.5);
  EXPECT_GE(time_up, 120);
  EXPECT_LT(time_up, 121.5);
  const std::string& got = caller.received();
  EXPECT_EQ(got.find_first_not_of('z'), 6000u);
  EXPECT_NE(got.find("Sorry, but your time is up!"), std::string::npos);
  EXPECT_NE(got.find("Bye now"), std::string::npos);
}

TEST(RemoteLine, ASevenBitLineCarriesSevenBitsEachWay) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  caller.WhenReceived("Your choice: ", "\xB1\xB2\r");  // '1' and '2' with bit 7 set
  std::string answer;
  bbs.RunDoor([&](door::Door& d) {
    testing_support::PrepareLocalCall(d);
    d.ctx().ConnectSpeed = 2400;
    d.ctx().ComPortNumber = 1;
    d.ctx().DataBits = 7;
    d.OpenCommPort();
    for (const std::string& line : game::TitleLogo()) d.Show(line, 0, 1, 12);  // block characters
    d.AskCaller("Your choice: ", 0, 13);
    answer = d.ctx().CallerAnswer;
  });
  EXPECT_EQ(answer, "12");
  ASSERT_NE(caller.received().find("Your choice: "), std::string::npos);
  for (char c : caller.received()) ASSERT_EQ(c & 0x80, 0) << caller.received();
}

TEST(RemoteInput, TheCallersAnswerIsEchoedInTheEchoColour) {
  struct Case {
    const char* name;
    std::string typed;
    int limit;
    std::string answer, echo;
  };
  const Case cases[] = {
      {"one key", "3\r", 1, "3", "3"},
      {"backspace frees the place", "4\b3\r", 1, "3", "4\b \b3"},
      {"DEL rubs out as BS does", "4\x7F" "3\r", 1, "3", "4\b \b3"},
      {"DEL on an empty answer does nothing", "\x7F" "3\r", 1, "3", "3"},
      {"a second key at the limit is dropped", "45\r", 1, "4", "4"},
      {"no limit", "hello\r", 0, "hello", "hello"},
  };
  for (const Case& c : cases) {
    TestBbs bbs;
    host::LinePeer& caller = bbs.AttachCaller(1);
    caller.WhenReceived("Your choice: ", c.typed);
    std::string answer;
    int16_t waiting = 0;
    bbs.RunDoor([&](door::Door& d) {
      PrepareRemoteCall(d);
      caller.ClearReceived();
      d.AskCaller("Your choice: ", c.limit, 13);
      answer = d.ctx().CallerAnswer;
      waiting = static_cast<int16_t>(d.RemoteCharsWaiting());
    });
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(caller.received(), kEsc + "[0;1;35mYour choice: " + kEsc + "[0;1;36m" + c.echo + "\r\n") << c.name;
    EXPECT_EQ(waiting, 0) << c.name;
  }
}

TEST(RemoteInput, TheLfOrNulRightAfterTheCrOfAnEnterIsPartOfIt) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> answers;
    bool line_only = false;  // a PC keyboard gives no character 0 but as an extended key
  };
  const Case cases[] = {
      {"CR LF", "3\r\n4\r\n", {"3", "4"}},
      {"CR NUL", std::string("3\r\0" "4\r\0", 6), {"3", "4"}},
      {"CR alone", "3\r4\r", {"3", "4"}},
      {"an LF that follows no CR", "\n3\r", {"\n3"}},
      {"one LF only", "3\r\n\n4\r", {"3", "\n4"}},
      {"a NUL inside an answer", std::string("a\0b\r", 4), {std::string("a\0b", 3)}, true},
  };
  for (bool on_the_line : {true, false}) {
    for (const Case& c : cases) {
      if (c.line_only && !on_the_line) continue;
      TestBbs bbs;
      host::LinePeer& caller = bbs.AttachCaller(1);
      std::vector<std::string> answers;
      bbs.RunDoor([&](door::Door& d) {
        PrepareRemoteCall(d);
        if (on_the_line)
          caller.Type(c.typed);
        else
          bbs.Type(c.typed);
        for (size_t i = 0; i < c.answers.size(); ++i) {
          d.AskCaller("? ", 0, 13);
          answers.push_back(d.ctx().CallerAnswer);
        }
        // Nothing of the Enters is left over for a further answer.
        bbs.Type("z\r");
        d.AskCaller("? ", 0, 13);
        answers.push_back(d.ctx().CallerAnswer);
      });
      std::vector<std::string> expected = c.answers;
      expected.push_back("z");
      EXPECT_EQ(answers, expected) << c.name << (on_the_line ? ", on the line" : ", at the local keyboard");
    }
  }
}

TEST(RemoteInput, TheLocalKeyboardIsReadFirst) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  std::string answer;
  bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    caller.Type("b\r");
    ASSERT_TRUE(bbs.machine.keyboard().Push("a"));
    d.AskCaller("? ", 0, 13);
    answer = d.ctx().CallerAnswer;
  });
  EXPECT_EQ(answer, "ab");
  EXPECT_NE(caller.received().find("ab\r\n"), std::string::npos);
}

TEST(RemoteHangUp, AtAPromptEndsTheDoorWithoutClosingThePort) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  caller.DropCarrierWhenReceived("Your choice: ");
  bool returned = false;
  int status = bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    d.ctx().ExitLine1 = "Bye now";
    d.AskCaller("Your choice: ", 1, 13);
    returned = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(returned);
  EXPECT_TRUE(bbs.Saw("Carrier Dropped..."));
  EXPECT_TRUE(bbs.Saw("Bye now"));  // the closing lines, on the local screen only
  EXPECT_EQ(caller.received().find("Bye now"), std::string::npos);
  ExpectLeftOpenWithVectorsBack(bbs);
}

TEST(Shutdown, ARequestWhileTheDoorWaitsEndsTheCallInOrderOnce) {
  // As main() takes a SIGTERM: the request unwinds from the waiting loop and
  // the door ends through EndDoor, closing the port; a second request during
  // that ending changes nothing.
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  int requests = 0;
  bbs.OnIdle([&] {
    const std::string& got = caller.received();
    if ((requests == 0 && got.find("Your choice: ") != std::string::npos) ||
        (requests == 1 && got.find("Closing Door") != std::string::npos)) {
      ++requests;
      bbs.machine.RequestShutdown();
    }
  });
  int endings = 0;
  int status = bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    d.ctx().ExitLine1 = "";  // the standard closing text, with its pauses
    try {
      d.AskCaller("Your choice: ", 1, 13);
    } catch (const pc::ShutdownRequest&) {
      ++endings;
      d.EndDoor();
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(requests, 2);
  EXPECT_NE(caller.received().find("Please wait"), std::string::npos);  // the closing text reached the caller
  EXPECT_FALSE(bbs.Saw("Carrier Dropped..."));
  // The port was closed and every vector is back.
  EXPECT_EQ(bbs.machine.uart(1)->ier(), 0);
  EXPECT_EQ(bbs.machine.cpu().HandlerName(bbs.machine.cpu().ReadVector(0x0C)), "iret");
  EXPECT_EQ(bbs.machine.cpu().HandlerName(bbs.machine.cpu().ReadVector(0x21)), "dos-int21");
}

TEST(RemoteHangUp, DuringATimedPauseEndsItAtOnce) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  double start = 0, end = 0;
  bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    d.ctx().ExitLine1 = "Bye now";
    start = bbs.clock.SecondsSinceMidnight();
    bbs.OnIdle([&] {
      if (bbs.clock.SecondsSinceMidnight() - start >= 2) caller.DropCarrier();
      end = bbs.clock.SecondsSinceMidnight();
    });
    d.TimedPause(10);
  });
  EXPECT_TRUE(bbs.Saw("Carrier Dropped..."));
  EXPECT_LT(end - start, 3.0);
}

TEST(RemoteHangUp, DuringOutputStopsItAndTheNextTextEndsTheDoor) {
  TestBbs bbs;
  host::LinePeer& caller = bbs.AttachCaller(1);
  caller.DropCarrierWhenReceived("middle", true);
  bool returned = false;
  bbs.RunDoor([&](door::Door& d) {
    PrepareRemoteCall(d);
    d.ctx().ExitLine1 = "Bye now";
    caller.ClearReceived();
    d.Show("start middle end", 0, 1, 7);
    d.Show("never sent", 0, 1, 7);
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(caller.received(), kEsc + "[0;37mstart middle");
  EXPECT_TRUE(bbs.Saw("start middle end"));  // the local screen had it all
  EXPECT_TRUE(bbs.Saw("Carrier Dropped..."));
}

/// A whole game on a board whose caller is on COM1.
class RemoteVisit : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(bbs); }
  static void Prepare(TestBbs& b) {
    b.JumpToEvents();
    b.WriteConfig();
    b.WriteRemoteDoorSys();
    b.UseShippedQuestions();
  }
  /// The caller plays one question's worth: starts, quits at the answer prompt, exits.
  static void PlayAndQuit(host::LinePeer& caller) {
    caller.WhenReceived("Press Enter To Start Playing", "\r");
    caller.WhenReceived("To Return To TEST BBS: ", "5\r");
    caller.WhenReceived("Press Enter To Exit", "\r");
  }
  static std::string DropFileLine(TestBbs& b, int number) {
    std::string text = b.Read("DOOR.SYS");
    size_t at = 0;
    for (int i = 1; i < number; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
  }

  TestBbs bbs;
};

TEST_F(RemoteVisit, TheCallerPlaysAWholeVisit) {
  host::LinePeer& caller = bbs.AttachCaller(1);
  PlayAndQuit(caller);
  int status = bbs.RunGame();
  ASSERT_EQ(status, 0) << bbs.PendingSteps();
  const std::string& got = caller.received();
  EXPECT_EQ(got.rfind(kEsc + "[2J" + kEsc + "[H", 0), 0u) << "the visit starts on a clear screen, from the top";
  EXPECT_NE(got.find("Sends A Lorvo Howdy To JOHN SMITH!"), std::string::npos);
  EXPECT_NE(got.find("\xC9\xCD\xCD"), std::string::npos);  // the instruction box, in CP437
  EXPECT_NE(got.find("Thanks For Playing Lorvo Trivia"), std::string::npos);
  EXPECT_EQ(caller.PendingSteps(), "");
  EXPECT_TRUE(testing_support::FileExistsOnHost(bbs.Path("Lorvo.Win")));
  EXPECT_NE(DropFileLine(bbs, 18), "9999");  // the drop file was written back
  // EndDoor closed the port: the UART is as found, with DTR still up.
  EXPECT_EQ(bbs.machine.uart(1)->ier(), 0x00);
  EXPECT_EQ(caller.control_lines() & pc::uart::kMcrDtr, pc::uart::kMcrDtr);
}

// A CR a board let into the caller's name stays in his DOOR.SYS line, and
// shows as "?" on both screens: it never moves a cursor on either.
TEST_F(RemoteVisit, ACrInTheCallersNameIsShownAsAQuestionMark) {
  bbs.WriteRemoteDoorSys("JANE\rDOE");
  host::LinePeer& caller = bbs.AttachCaller(1);
  PlayAndQuit(caller);
  ASSERT_EQ(bbs.RunGame(), 0) << bbs.PendingSteps();
  const std::string& got = caller.received();
  EXPECT_NE(got.find("Sends A Lorvo Howdy To JANE?DOE!"), std::string::npos);
  EXPECT_NE(got.find("<<< JANE?DOE You Have Played"), std::string::npos);
  EXPECT_EQ(got.find("JANE\r"), std::string::npos) << got.substr(got.find("JANE\r") - 100, 200);
  EXPECT_TRUE(bbs.Saw("Sends A Lorvo Howdy To JANE?DOE!"));
  EXPECT_EQ(DropFileLine(bbs, 10), "JANE\rDOE");
  EXPECT_EQ(DropFileLine(bbs, 11), testing_support::DoorSysLines({}).at(10));
}

TEST_F(RemoteVisit, AHangUpLeavesTheGamesFilesAsTheyWere) {
  struct Case {
    const char* name;
    bool started;  // the caller got past the start prompt
    const char* moment;
    bool mid_output;
  };
  const Case cases[] = {
      {"at a question prompt", true, "To Return To TEST BBS: ", false},
      {"during a timed pause", false, "Sends A Lorvo Howdy", false},
      {"during output", false, "Welcome Back To Lorvo Trivia", true},
  };
  {
    host::LinePeer& first = bbs.AttachCaller(1);
    PlayAndQuit(first);
    ASSERT_EQ(bbs.RunGame(), 0) << bbs.PendingSteps();
  }
  std::map<std::string, std::string> files = GameFiles(bbs);
  ASSERT_GE(files.size(), 4u);  // configuration, questions, player file, bulletin
  for (const Case& c : cases) {
    TestBbs again;
    Prepare(again);
    for (const auto& [name, bytes] : files) again.Write(name, bytes);
    host::LinePeer& caller = again.AttachCaller(1);
    if (c.started) caller.WhenReceived("Press Enter To Start Playing", "\r");
    caller.DropCarrierWhenReceived(c.moment, c.mid_output);
    int status = again.RunGame();
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_TRUE(again.Saw("Carrier Dropped...")) << c.name;
    EXPECT_EQ(GameFiles(again), files) << c.name;
    EXPECT_NE(DropFileLine(again, 18), "9999") << c.name;
    ExpectLeftOpenWithVectorsBack(again);
  }
}

TEST_F(RemoteVisit, NoFileIsLockedWhileOutputWaitsForTheLine) {
  // A new player's visit, then a returning player's, on a slow line: every
  // wait of the door's falls outside the locks, so no other node ever waits
  // on this caller's line.
  std::map<std::string, std::string> files;
  for (const char* visit : {"new player", "returning player"}) {
    TestBbs b;
    Prepare(b);
    for (const auto& [name, bytes] : files) b.Write(name, bytes);
    host::LinePeer& caller = b.AttachCaller(1);
    caller.SetPace(8);
    PlayAndQuit(caller);
    int waits_under_lock = 0;
    b.OnIdle([&] { waits_under_lock += testing_support::FileLocked(b.Path("JOHTH.DAT")) || testing_support::FileLocked(b.Path("Lorvo.Win")); });
    ASSERT_EQ(b.RunGame(), 0) << visit << b.PendingSteps();
    EXPECT_EQ(waits_under_lock, 0) << visit;
    EXPECT_NE(caller.received().find("WINNERS AS OF"), std::string::npos) << visit;
    files = GameFiles(b);
  }
}

TEST_F(RemoteVisit, AUtf8CallerSeesTheBoxDrawnInUtf8) {
  host::LinePeer& caller = bbs.AttachCaller(1, host::LineOptions{false, host::Charset::kUtf8});
  PlayAndQuit(caller);
  ASSERT_EQ(bbs.RunGame(), 0) << bbs.PendingSteps();
  EXPECT_NE(caller.received().find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos);  // the box's corner and rule
  EXPECT_EQ(caller.received().find("\xC9\xCD"), std::string::npos);
}

TEST_F(RemoteVisit, ATelnetCallerPlaysWithCrLfEnter) {
  host::LinePeer& caller = bbs.AttachCaller(1, host::LineOptions{true});
  caller.WhenReceived("Press Enter To Start Playing", "\xFF\xFD\x01\r\n");
  caller.WhenReceived("To Return To TEST BBS: ", "5\r\n");
  caller.WhenReceived("Press Enter To Exit", std::string("\r\0", 2));
  ASSERT_EQ(bbs.RunGame(), 0) << bbs.PendingSteps();
  EXPECT_EQ(caller.received().rfind("\xFF\xFB\x01\xFF\xFB\x03", 0), 0u);
}

}  // namespace
