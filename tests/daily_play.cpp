/*
 * Waits for each prompt before sending its key; the first failed step skips the rest, up to the
 * final read.
 */
#include "daily_play.h"

namespace testing_support {

bool PlayDaily(Caller& c, int questions, int rights, bool rules, int boards, const std::string& first_wait) {
  bool ok = (!rules || (c.WaitFor("Press Enter To Go On!", 60) && c.Send("\r"))) &&
            c.WaitFor("Press Enter To Start Today's Challenge!", 60) && c.Send("\r");
  // With 3 questions and `rights` 2 the keys are 1, 1, 2; `first_wait` must arrive after the
  // choice prompt.
  for (int i = 0; ok && i < questions; ++i)
    ok = c.WaitFor("Your Choice: ", 60) && (i > 0 || first_wait.empty() || c.WaitFor(first_wait, 60)) &&
         c.Send(i < rights ? "1\r" : "2\r") && c.WaitFor("Press Enter ", 60) && c.Send("\r");
  for (int i = 0; ok && i < boards; ++i) ok = c.WaitFor("Press Enter To See More!", 60) && c.Send("\r");
  ok = ok && c.WaitFor("Press Enter To Exit Lorvo Trivia!", 60) && c.Send("\r") && c.WaitFor("RETURNING TO", 30);
  // Runs after a failure too, so seen() also gets late output.
  c.ReadToEnd(10);
  return ok;
}

}  // namespace testing_support
