// Where the built door's messages for the sysop go when they cannot go where
// they should: a log that cannot be opened without waiting, no syslog
// listening, a board that names the program on each line of stderr itself.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "built_door.h"
#include "host/sysop_log.h"

namespace {

using testing_support::Board;
using testing_support::Call;
using testing_support::CallEndLine;
using testing_support::DoorOptions;
using testing_support::LineKind;

TEST(SysopLogOnTheHost, WithTheCallerOnStdioAndNoSyslogTheFolderFileTakesTheLines) {
  // A log named as a FIFO nobody reads must not hold the door in open(); with
  // no log named the caller on stdio keeps the messages from stderr.
  if (host::SysopLog::SyslogListens("/dev/log")) GTEST_SKIP() << "a syslog daemon listens here";
  std::signal(SIGPIPE, SIG_IGN);
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "--log names a FIFO" : "no log named");
    Board board;
    DoorOptions options;
    if (fifo) {
      ASSERT_EQ(mkfifo(board.Path("fifo").c_str(), 0600), 0);
    }
    options.env = {{"LORVO_LOG", fifo ? board.Path("fifo") : ""}};
    Call call(board, LineKind::kSocket, 0, options);
    ASSERT_TRUE(call.caller && call.door);
    testing_support::PlayToTheEnd(*call.caller, true);
    ASSERT_TRUE(call.door->WaitExitReading(*call.caller, 10)) << call.door->Stderr();
    EXPECT_EQ(call.door->status(), 0);
    EXPECT_EQ(call.door->Stderr(), "");
    std::string log = board.Read("lorvo.log");
    EXPECT_NE(log.find(fifo ? "cannot open the log file " + board.Path("fifo") : "no syslog daemon listens"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("] node 1: JANE CALLER, "), std::string::npos) << log;
  }
}

// Too few descriptors: with stdio and one more (ulimit -n 4) the signals
// cannot be watched, and the start is refused, so that a BBS's SIGTERM can
// never go unheard; with one more the watch is made but the configuration
// cannot be read. Either refusal reaches the sysop: the watch gives its
// descriptors back first. The door runs on the real clock here, as the
// fast clock's library holds a descriptor of its own.
TEST(SysopLogOnTheHost, TooFewDescriptorsRefuseTheStartAndTheSysopHearsWhy) {
  if (testing_support::BuiltWithAddressSanitizer())
    GTEST_SKIP() << "the sanitizers' runtime takes descriptors of its own under ulimit -n";
  struct Case {
    long limit;
    int status;
    const char* said;
  } cases[] = {
      {4, 2, "] node 1: cannot watch for signals: Too many open files"},
      {5, 1, "] node 1: Configuration file ( DOORCONF.CFG ) could not be read: too many files are open!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    Board board;
    DoorOptions options;
    options.open_files_limit = c.limit;
    options.clock_rate = testing_support::kRealClock;
    options.env = {{"LORVO_LOG", board.Path("door.log")}};
    Call call(board, LineKind::kSocket, 0, options);
    ASSERT_TRUE(call.caller && call.door);
    ASSERT_TRUE(call.door->WaitExit(10)) << call.door->Stderr();
    EXPECT_EQ(call.door->status(), c.status);
    EXPECT_NE(board.Read("door.log").find(c.said), std::string::npos) << board.Read("door.log") << call.door->Stderr();
  }
}

TEST(SysopLogOnTheHost, UnderSynchronetTheEndOfCallLineHasOnePrefix) {
  // Synchronet logs each line of a door's stderr as "lorvo: text".
  Board board;
  DoorOptions options;
  options.env = {{"SBBSCTRL", "/sbbs/ctrl"}};
  testing_support::ListenAddress address = testing_support::FreeListenAddress();
  options.com1 = address.Setting();
  testing_support::DoorProcess door(board.path(), options);
  testing_support::Caller caller(testing_support::ConnectTo(address));
  testing_support::PlayToTheEnd(caller, true);
  ASSERT_TRUE(door.WaitExitReading(caller, 10)) << door.Stderr();
  EXPECT_EQ(CallEndLine("lorvo: " + door.Stderr()), "lorvo: node 1, JANE CALLER, # minutes left: left") << door.Stderr();
  EXPECT_EQ(door.Stderr().find("lorvo: "), std::string::npos) << door.Stderr();
}

}  // namespace
