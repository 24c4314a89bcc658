// The league's standings page as a browser shows it: the built tool writes
// it, headless Chromium (Debian's chromium, found on PATH) reads it at a
// phone's width. A name that holds markup stays text, and the page runs no
// script.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/bulletin.h"
#include "harness.h"
#include "league/own_results.h"
#include "league_net.h"
#include "pc/dos_files.h"

namespace {

using testing_support::LeagueBoard;
using testing_support::ProgramRun;
using testing_support::ReadFile;

/// chromium on PATH, or empty.
std::string Chromium() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  // Folders are tried in PATH order, and within a folder "chromium" comes before
  // "chromium-browser". An unset PATH gives no folders and so the empty result.
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"})
      if (access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return {};
}

/// Headless Chromium on a page with the given extra arguments, on a profile of its own.
ProgramRun Browse(const std::string& page, std::vector<std::string> args) {
  // A new profile for each call keeps the DOM dump and the screenshot from sharing state or
  // waiting on a browser already open.
  testing_support::TempDir profile;
  std::vector<std::string> argv = {Chromium(),
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.path()};
  // Chromium will not start as root without it; the sandbox stays for every other user.
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("file://" + page);
  return testing_support::RunProgram(argv, profile.path(), {}, 60);
}

TEST(LeaguePage, ChromiumShowsTheStandingsWithEveryNameAsText) {
  if (Chromium().empty()) GTEST_SKIP() << "chromium is not installed (make deps installs it)";
  LeagueBoard hub("HUB", 1, true);
  // The day comes from the board's clock, not the machine's, so the results carry the same date
  // the tool sees when it runs. Here the first ten characters are "2027-01-14".
  const league::DayNumber today = *league::ParseDay(hub.time().substr(0, 10));
  const std::string hostile = "<img src=x onerror=f()>";
  // The two results differ in name and score: 120 gives 120 / 15 = 8 in the next field and 90
  // gives 6. The day is widened to 64 bits before it is multiplied by 86400.
  for (const auto& [player, score] : {std::pair<std::string, uint32_t>{"HANNA HUB", 120}, {hostile, 90}})
    ASSERT_EQ(league::AddOwnResult(pc::DosFiles(hub.LeagueFolder()),
                                   {today, "", player, score, score / 15, 60, true, 0, int64_t{today} * 86400}),
              pc::doserr::kNone);
  // League throws when the tool fails, so neither of these calls needs an assertion of its own.
  hub.League("toss");
  const std::string page = hub.dir() + "/standings.html";
  hub.League("standings", {"--html", "-o", page});

  ProgramRun dom = Browse(page, {"--dump-dom"});
  ASSERT_EQ(dom.status, 0) << dom.err;
  EXPECT_NE(dom.out.find("QUIZNET league standings"), std::string::npos) << dom.out;
  EXPECT_NE(dom.out.find("HANNA HUB"), std::string::npos);
  // Chromium writes the dump from the parsed page, where "<" inside text comes out as "&lt;". A
  // name taken as markup would have become an element and shown up as "<img", which the next check
  // rules out.
  EXPECT_NE(dom.out.find("&lt;img src=x onerror=f()&gt;"), std::string::npos) << "the name is text";
  EXPECT_EQ(dom.out.find("<img"), std::string::npos);
  EXPECT_EQ(dom.out.find("<script"), std::string::npos);

  const std::string shot = hub.dir() + "/phone.png";
  ProgramRun picture = Browse(page, {"--screenshot=" + shot, "--window-size=390,844", "--hide-scrollbars"});
  ASSERT_EQ(picture.status, 0) << picture.err;
  const std::string png = ReadFile(shot);
  ASSERT_GT(png.size(), 1000u);
  // A PNG file starts with the byte 0x89, so the letters are found from offset 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(BoardPages, TheBulletinAndTheDailyBoardsComeAsJsonAndHtmlToo) {
  testing_support::TempDir dir;
  // The lower total is written first, so BOB's 340 in row 0 below shows that the rows are ordered
  // by total and not by their place in the file.
  testing_support::WriteFile(dir.path() + "/Lorvo.Win",
                             game::BulletinRecordBytes({"JANE \"Q\" <DOE>", 120, "01-14-2027"}) +
                                 game::BulletinRecordBytes({"BOB", 340, "01-13-2027"}));
  auto tool = [&](std::vector<std::string> args) {
    // The lambda takes its arguments by value, so putting the program and folder in front changes
    // only its own copy.
    args.insert(args.begin(), {LORVO_SYSOP_BINARY, "--dir", dir.path()});
    return testing_support::RunProgram(args, dir.path());
  };
  ProgramRun json = tool({"bulletin", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json doc = nlohmann::json::parse(json.out);
  // The row count is asserted first because the checks below index rows 0 and 1.
  ASSERT_EQ(doc["bulletin"]["rows"].size(), 2u);
  EXPECT_EQ(doc["bulletin"]["rows"][0]["name"], "BOB");
  EXPECT_EQ(doc["bulletin"]["rows"][1]["total"], 120);
  EXPECT_EQ(doc["bulletin"]["rows"][1]["name"], "JANE \"Q\" <DOE>");
  ASSERT_EQ(tool({"bulletin", "--html", "-o", dir.path() + "/winners.html"}).status, 0);
  // The same name came through JSON with its quotes and angle brackets intact; in HTML they have
  // to be entities.
  EXPECT_NE(ReadFile(dir.path() + "/winners.html").find("JANE &quot;Q&quot; &lt;DOE&gt;"), std::string::npos);
  ProgramRun daily = tool({"daily", "boards", "--html"});
  ASSERT_EQ(daily.status, 0) << daily.err;
  EXPECT_NE(daily.out.find("<h2>Today&#39;s top 10</h2>"), std::string::npos) << daily.out;
  // The csv form of daily refuses the JSON option with exit status 2, while the boards form above
  // accepts a page option.
  EXPECT_EQ(tool({"daily", "csv", "--json"}).status, 2) << "a page belongs to the boards alone";
}

}  // namespace
