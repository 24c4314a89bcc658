// A two-choice question from a pack to a caller: the built tool builds it,
// the built door shows its two choices on one line and takes only 1 or 2.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "built_door.h"

namespace {

using testing_support::Caller;

// The star marks the right answer. It stands on the second choice, so 2 is right and 1 is wrong in
// the visit below.
constexpr const char* kPack =
    "@title A pack of one\n"
    "@category Science\n"
    "@difficulty easy\n"
    "\n"
    "Light travels faster than sound.\n"
    "False\n"
    "* True\n"
    "= Light is far faster: we see lightning before we hear thunder.\n";

TEST(TwoChoiceE2E, ACallerAnswersOneOverARealLine) {
  // A write to a line the door has closed then fails with an error instead of killing the test
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  testing_support::Board board;
  board.Write("pack.txt", kPack);
  const std::string build = std::string(LORVO_SYSOP_BINARY) + " build -o " + board.Path("LORVO.DAT") + " " +
                            board.Path("pack.txt") + " >/dev/null";
  ASSERT_EQ(std::system(build.c_str()), 0);
  // Both choices share one line of the record and the line after it stays empty. The "2" after the
  // explanation is the number of the starred choice.
  EXPECT_EQ(board.Read("LORVO.DAT"), testing_support::CrLf({"1", "Light travels faster than sound.", "1) False    2) True", "",
                                                            "Light is far faster: we see lightning before we hear thunder.",
                                                            "2", "200",
                                                            "The last record brings the game back to question 1.", "-", "-",
                                                            "-", "1"}));
  // The door is started only after LORVO.DAT has been built and checked, so the visit plays this
  // one question.
  testing_support::Call call(board, testing_support::LineKind::kSocket);
  ASSERT_TRUE(call.door && call.caller);
  Caller& caller = *call.caller;
  const std::string prompt = "To Return To TEST BBS: ";
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing", 60) && caller.Send("\r"));
  ASSERT_TRUE(caller.WaitFor("1) False    2) True", 60) && caller.WaitFor(prompt, 60));
  // 3 and 4 are no choices here: the question comes again, as for any other reply.
  for (const char* reply : {"3\r", "4\r"}) {
    ASSERT_TRUE(caller.Send(reply));
    ASSERT_TRUE(caller.WaitFor("This Is Question Number  1", 60) && caller.WaitFor(prompt, 60)) << reply;
    // A reply outside the two choices must not count as a wrong answer, so no miss may have been
    // shown by now.
    EXPECT_EQ(caller.seen().find("You Missed It"), std::string::npos);
  }
  // The right answer brings the next prompt directly, with no Enter between, and the score shown
  // has gone to 10.
  ASSERT_TRUE(caller.Send("2\r") && caller.WaitFor(prompt, 60));
  EXPECT_NE(caller.seen().find("Score Is : 10"), std::string::npos);
  // With one question in the pack the same one comes round again, so 1 is now the wrong answer to
  // it. A miss shows the explanation and then waits for Enter before the prompt returns.
  ASSERT_TRUE(caller.Send("1\r") && caller.WaitFor("You Missed It", 60));
  ASSERT_TRUE(caller.WaitFor("Light is far faster", 60) && caller.WaitFor("Continue Playing", 60));
  ASSERT_TRUE(caller.Send("\r") && caller.WaitFor(prompt, 60));
  ASSERT_TRUE(caller.Send("5\r") && caller.WaitFor("Press Enter To Exit", 60) && caller.Send("\r"));
  // The rest of the output is read before the wait for the exit, so the door is not left with
  // unread text while it closes.
  caller.ReadToEnd(20);
  ASSERT_TRUE(call.door->WaitExit(20));
  EXPECT_EQ(call.door->status(), 0) << call.door->Stderr();
}

}  // namespace
