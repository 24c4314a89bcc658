/*
 * Runs the sysop tool's `daily` commands in process against month files in a temporary directory,
 * checking exit status and printed text. The test's steps build on each other: `boards` expects
 * two players, so it has to run before BOB is removed.
 */
#include "tools/sysop_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "daily/month_file.h"
#include "harness.h"
#include "pc/dos_files.h"

namespace {

// `words` must not be empty, since its first element decides whether the day is passed; `out` and
// `err` are overwritten on each call.
int Daily(const std::string& dir, std::vector<std::string> words, std::string& out, std::string& err,
          const std::string& month = "") {
  std::vector<std::string> args = {"--dir", dir, "daily"};
  args.insert(args.end(), words.begin(), words.end());
  // Pinning the day keeps the boards independent of the clock: November 2026 is the current month
  // and October the last.
  if (words[0] != "remove") args.insert(args.end(), {"--day", "2026-11-30"});
  if (!month.empty()) args.insert(args.end(), {"--month", month});
  std::ostringstream o_out, o_err;
  int status = tools::RunSysopTool(args, o_out, o_err);
  out = o_out.str();
  err = o_err.str();
  return status;
}

TEST(DailyTool, BoardsCsvAndARemovalUnderTheLocks) {
  testing_support::TempDir dir;
  pc::DosFiles files(dir.path());
  // ANN scores 70 in October and 30 in November, BOB 10 in both, all on day 30.
  for (auto [month, score] : {std::pair<daily::Month, uint16_t>{{2026, 10}, 70}, {{2026, 11}, 30}}) {
    daily::MonthFile file(files, month, 64);
    int error = 0;
    for (const char* name : {"ANN \"THE\" BEST", "BOB"}) {
      ASSERT_EQ(file.Start(name, 30, true, nullptr, &error), daily::StartOutcome::kStarted);
      ASSERT_EQ(file.Record(name, 30, name[0] == 'A' ? score : 10, true), 0);
    }
  }
  std::string out, err;
  ASSERT_EQ(Daily(dir.path(), {"boards"}, out, err), 0) << err;
  EXPECT_NE(out.find("Today's top 10, 2026-11-30 (2 players)\n  1. ANN \"THE\" BEST"), std::string::npos) << out;
  EXPECT_NE(out.find("Last month's top 10, 2026-10\n  1. ANN \"THE\" BEST             70  (1 day)"), std::string::npos) << out;
  ASSERT_EQ(Daily(dir.path(), {"csv"}, out, err, "2026-10"), 0) << err;
  // Days 1 to 29 empty, the 30th's score, the 31st empty.
  EXPECT_NE(out.find("\n2026-10,\"ANN \"\"THE\"\" BEST\",70,1" + std::string(29, ',') + ",70,\n"), std::string::npos) << out;
  ASSERT_EQ(Daily(dir.path(), {"remove", "BOB"}, out, err), 0) << err;
  EXPECT_EQ(out, "Removed BOB from LD202610.DAT.\nRemoved BOB from LD202611.DAT.\n");
  EXPECT_FALSE(daily::MonthFile(files, {2026, 11}).Find("BOB"));
  // BOB is already gone from both months, so a repeat gives 1, while an unknown sub-command gives
  // 2.
  EXPECT_EQ(Daily(dir.path(), {"remove", "BOB"}, out, err), 1);
  EXPECT_EQ(Daily(dir.path(), {"whatever"}, out, err), 2);
}

}  // namespace
