// A league of three boards on 127.0.0.1, each with its own folder, clock and
// binkd: the coordinator HUB and the members AAA and BBB, their clocks hours
// apart. The mail goes as the boards' own mailers carry it, and every board
// runs the built lorvo-sysop as its cron would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "door_process.h"
#include "league/own_results.h"
#include "league_net.h"
#include "pc/dos_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LeagueBoard;
using testing_support::ReadFile;

constexpr const char* kDay = "2027-01-14";

/// The league files waiting in a box.
size_t LeagueFiles(const std::string& box) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(box)) n += e.path().extension() == ".lvl" ? 1 : 0;
  return n;
}

size_t Refused(const LeagueBoard& b) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(b.LeagueFolder() + "/refused")) n += e.path().extension() == ".why" ? 0 : 1;
  return n;
}

class LeagueE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::BinkdPath().empty()) GTEST_SKIP() << "binkd is not installed (make deps installs it)";
    hub = std::make_unique<LeagueBoard>("HUB", 1, true);
    aaa = std::make_unique<LeagueBoard>("AAA", 2, false);
    bbb = std::make_unique<LeagueBoard>("BBB", 3, false);
    // Clocks a few hours apart, on one day.
    hub->SetTime(std::string(kDay) + " 12:00:00");
    aaa->SetTime(std::string(kDay) + " 15:00:00");
    bbb->SetTime(std::string(kDay) + " 09:00:00");
    for (LeagueBoard* m : Members()) {
      std::string password = testing_support::RandomPassword();
      hub->Link(*m, password);
      m->Link(*hub, password);
    }
    for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) b->StartMailer();
    for (LeagueBoard* m : Members()) {
      hub->League("peer", {m->tag(), "--outbox", hub->Outbox(*m), "--inbox", hub->Inbox(*m)});
      m->League("join", {"HUB", "--coordinator-key", hub->PublicKey(), "--outbox", m->Outbox(*hub), "--inbox",
                         m->Inbox(*hub)});
    }
    Poll();
    hub->League("toss");
    for (LeagueBoard* m : Members()) {
      ASSERT_NE(hub->Log().find("join request from " + m->tag()), std::string::npos) << hub->Log();
      hub->League("admit", {m->tag(), "--key", m->PublicKey()});
    }
    Poll();
    for (LeagueBoard* m : Members()) m->League("toss");
  }

  std::vector<LeagueBoard*> Members() { return {aaa.get(), bbb.get()}; }
  /// Each member polls the coordinator once.
  void Poll() {
    for (LeagueBoard* m : Members()) ASSERT_EQ(m->Poll(*hub), 0) << ReadFile(m->dir() + "/binkd/binkd.log");
  }
  /// The members' tosses, their polls, the coordinator's toss, the polls, the members' tosses.
  void Round() {
    for (LeagueBoard* m : Members()) m->League("toss");
    Poll();
    hub->League("toss");
    Poll();
    for (LeagueBoard* m : Members()) m->League("toss");
  }
  /// A league game the board's door recorded (played.dat, as the door adds it).
  static void Played(LeagueBoard& b, const std::string& player, uint32_t score, int day_offset = 0) {
    league::DayNumber day = *league::ParseDay(kDay) + day_offset;
    league::Result r{day, "", player, score, score / 15, 90, true, 0, static_cast<int64_t>(day) * 86400 + 43200};
    ASSERT_EQ(league::AddOwnResult(pc::DosFiles(b.LeagueFolder()), r), pc::doserr::kNone);
  }
  std::string Standings(LeagueBoard& b, const std::string& form = "--json") {
    return b.League("standings", {form});
  }
  void ExpectSameStandingsEverywhere() {
    const std::string json = Standings(*hub);
    for (LeagueBoard* m : Members()) EXPECT_EQ(Standings(*m), json) << m->tag();
  }

  std::unique_ptr<LeagueBoard> hub, aaa, bbb;
};

TEST_F(LeagueE2E, EveryBoardShowsEveryPlayerWithHisTagAlike) {
  Played(*hub, "HANNA HUB", 120);
  Played(*aaa, "ALAN ALPHA", 90);
  Played(*bbb, "BETTY BETA", 150);
  Round();
  const std::string text = Standings(*hub, "--ansi");
  for (const char* line : {"BETTY BETA  BBB", "HANNA HUB   HUB", "ALAN ALPHA  AAA"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  ExpectSameStandingsEverywhere();
  // A second run of everything moves nothing more.
  for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) b->League("toss");
  for (LeagueBoard* m : Members()) {
    EXPECT_EQ(LeagueFiles(m->Outbox(*hub)), 0u);
    EXPECT_EQ(LeagueFiles(hub->Outbox(*m)), 0u);
  }
  for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) EXPECT_EQ(Refused(*b), 0u) << b->Log();
}

}  // namespace
