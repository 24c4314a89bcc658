// A league of three boards on 127.0.0.1, each with its own folder, clock and
// binkd: the coordinator HUB and the members AAA and BBB, their clocks hours
// apart. The mail goes as the boards' own mailers carry it, and every board
// runs the built lorvo-sysop as its cron would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "board.h"
#include "daily_play.h"
#include "door_process.h"
#include "league/bodies.h"
#include "league/keys.h"
#include "league/own_results.h"
#include "league/signed_file.h"
#include "league_net.h"
#include "pc/dos_files.h"
#include "pc/file_system.h"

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

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

size_t Refused(const LeagueBoard& b) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(b.LeagueFolder() + "/refused"))
    n += e.path().extension() == ".why" ? 0 : 1;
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
      passwords[m->tag()] = testing_support::RandomPassword();
      hub->Link(*m, passwords[m->tag()]);
      m->Link(*hub, passwords[m->tag()]);
    }
    for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) b->StartMailer();
    for (LeagueBoard* m : Members()) {
      hub->League("peer", {m->tag(), "--outbox", hub->Outbox(*m), "--inbox", hub->Inbox(*m)});
      m->League("join",
                {"HUB", "--coordinator-key", hub->PublicKey(), "--outbox", m->Outbox(*hub), "--inbox", m->Inbox(*hub)});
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
  /// Each member polls the coordinator, as cron would again (at most three
  /// times) while a running coordinator's files or its own are still to go: a
  /// session on a loaded machine may end before its files have.
  void Poll() {
    for (LeagueBoard* m : Members())
      for (int tries = 0; tries < 3; ++tries) {
        ASSERT_EQ(m->Poll(*hub), 0) << ReadFile(m->dir() + "/binkd/binkd.log");
        if (!hub->mailer_running() || LeagueFiles(m->Outbox(*hub)) + LeagueFiles(hub->Outbox(*m)) == 0) break;
      }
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
  /// A caller plays the board's league daily on the built door over a socket,
  /// the door on the board's clock, twenty times fast; what he saw.
  static std::string PlayLeagueDaily(LeagueBoard& b, const std::string& caller, int rights, int boards = 4) {
    testing_support::SetUpNode(b.dir(), "NODE1", {.node = 1, .caller = caller});
    testing_support::DoorOptions options;
    options.args = {"NODE1.CFG", "--daily", "--league", "QUIZNET", "--log", b.dir() + "/door.log"};
    options.clock_rate = testing_support::kRealClock;
    for (const std::string& setting : b.ClockEnv(20))
      options.env.emplace_back(setting.substr(0, setting.find('=')), setting.substr(setting.find('=') + 1));
    testing_support::Call call(b.dir(), options);
    EXPECT_TRUE(call.door && call.caller);
    if (!call.door || !call.caller) return {};
    EXPECT_TRUE(testing_support::PlayDaily(*call.caller, 10, rights, true, boards)) << call.caller->seen();
    EXPECT_TRUE(call.door->WaitExit(10));
    EXPECT_EQ(call.door->status(), 0) << call.door->Stderr() << ReadFile(b.dir() + "/door.log");
    return call.caller->seen();
  }
  std::string Standings(LeagueBoard& b, const std::string& form = "--json") { return b.League("standings", {form}); }
  void ExpectSameStandingsEverywhere() {
    const std::string json = Standings(*hub);
    for (LeagueBoard* m : Members()) EXPECT_EQ(Standings(*m), json) << m->tag();
  }

  /// A file the board's own key signs, as only that board (or one that stole its key) can make.
  static std::string SignedBy(LeagueBoard& b, league::Kind kind, const std::string& from, int day_offset,
                              const std::string& body) {
    league::SecretKey secret;
    pc::HostFileSystem files;
    EXPECT_EQ(league::ReadSecretKeyFile(files, b.LeagueFolder() + "/secret.key", secret), "");
    league::DayNumber day = *league::ParseDay(kDay) + day_offset;
    return league::SealFile({kind, "QUIZNET", from, 1000, day, static_cast<int64_t>(day) * 86400 + 43200, body},
                            secret);
  }
  static std::string OneResult(const std::string& player, uint32_t score, int day_offset = 0) {
    league::DayNumber day = *league::ParseDay(kDay) + day_offset;
    return league::ResultLines({{day, "", player, score, 5, 60, true, 999, static_cast<int64_t>(day) * 86400}}, false);
  }
  /// Puts a file in a box under the league's naming, as the tool would.
  static std::string Queue(const std::string& box, const std::string& bytes) {
    std::string name = league::ShortHash(bytes) + ".lvl";
    testing_support::WriteFile(box + "/" + name, bytes);
    return name;
  }
  /// Moves the files waiting in a box into `aside` (a folder made for them), to put back later.
  static void Hold(const std::string& box, const std::string& aside) {
    fs::create_directories(aside);
    for (const auto& e : fs::directory_iterator(box))
      if (e.path().extension() == ".lvl") fs::rename(e.path(), aside + "/" + e.path().filename().string());
  }
  static void PutBack(const std::string& aside, const std::string& box) { Hold(aside, box); }

  std::unique_ptr<LeagueBoard> hub, aaa, bbb;
  std::map<std::string, std::string> passwords;
};

TEST_F(LeagueE2E, EveryBoardShowsEveryPlayerWithHisTagAlike) {
  if (*LORVO_FAKETIME_LIB == '\0') GTEST_SKIP() << "libfaketime sets each board's clock";
  PlayLeagueDaily(*hub, "HANNA HUB", 6);
  PlayLeagueDaily(*aaa, "ALAN ALPHA", 3);
  const std::string seen = PlayLeagueDaily(*bbb, "BETTY BETA", 9);
  EXPECT_NE(seen.find("QUIZNET LEAGUE"), std::string::npos);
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

TEST_F(LeagueE2E, ADayWhoseSetHasNotComePlaysTheBoardsOwnAndStaysOutOfTheLeague) {
  if (*LORVO_FAKETIME_LIB == '\0') GTEST_SKIP() << "libfaketime sets each board's clock";
  fs::remove(aaa->LeagueFolder() + "/sets/" + kDay + ".lvl");
  const std::string seen = testing_support::WithoutColours(PlayLeagueDaily(*aaa, "ALAN ALPHA", 10));
  EXPECT_NE(seen.find("Today's QUIZNET League Set Has Not Come Yet:"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Your Score Stays Out Of The League."), std::string::npos);
  EXPECT_FALSE(fs::exists(aaa->LeagueFolder() + "/played.dat"));
  Round();
  EXPECT_EQ(Standings(*hub).find("ALAN ALPHA"), std::string::npos);
  // The board's own daily boards have him all the same.
  EXPECT_NE(aaa->Sysop({"daily", "boards", "--zone", "UTC"}).out.find("ALAN ALPHA"), std::string::npos);
}

TEST_F(LeagueE2E, AMailerKilledMidTransferLeavesNothingHalfTakenAndTheNextPollCompletesIt) {
  // A thousand players make one large results file; the link is slowed so that it takes seconds.
  for (int n = 0; n < 1000; ++n) Played(*aaa, "PLAYER " + std::to_string(1000 + n), static_cast<uint32_t>(n % 150));
  aaa->League("toss");
  ASSERT_EQ(LeagueFiles(aaa->Outbox(*hub)), 1u);
  aaa->Link(*hub, passwords["AAA"], "-bw 16k");
  pid_t poll = aaa->StartPoll(*hub);
  bool partial = false;
  for (double end = testing_support::NowSeconds() + 10; !partial && testing_support::NowSeconds() < end;) {
    for (const auto& e : fs::directory_iterator(hub->Inbox(*aaa)))
      partial = partial || (e.path().extension() == ".dt" && fs::file_size(e.path()) > 0);
    usleep(20000);
  }
  ASSERT_TRUE(partial) << "binkd began receiving into a name of its own";
  kill(-poll, SIGKILL);
  waitpid(poll, nullptr, 0);

  const std::string before = Standings(*hub);
  hub->League("toss");
  EXPECT_EQ(Standings(*hub), before) << "nothing of the half-received file was taken";
  EXPECT_EQ(Refused(*hub), 0u) << hub->Log();
  EXPECT_FALSE(fs::is_empty(hub->Inbox(*aaa))) << "binkd's partial file is left to binkd";

  // The next polls, as cron makes them: binkd takes the killed session's busy flags for stale
  // after a second (kill-old-bsy), then resumes the file where it stopped.
  aaa->Link(*hub, passwords["AAA"]);
  for (double end = testing_support::NowSeconds() + 15;
       LeagueFiles(aaa->Outbox(*hub)) > 0 && testing_support::NowSeconds() < end; usleep(300 * 1000))
    aaa->Poll(*hub);
  ASSERT_EQ(LeagueFiles(hub->Inbox(*aaa)), 1u) << ReadFile(aaa->dir() + "/binkd/binkd.log");
  hub->League("toss");
  EXPECT_NE(Standings(*hub).find("PLAYER 1149"), std::string::npos)
      << hub->Log() << ReadFile(hub->dir() + "/binkd/binkd.log") << ReadFile(aaa->dir() + "/binkd/binkd.log");
  EXPECT_EQ(Refused(*hub), 0u) << hub->Log();
}

TEST_F(LeagueE2E, AFileDeliveredTwiceChangesNothing) {
  Played(*aaa, "ALAN ALPHA", 90);
  aaa->League("toss");
  const std::string copy = aaa->dir() + "/copy";
  fs::create_directories(copy);
  for (const auto& e : fs::directory_iterator(aaa->Outbox(*hub))) fs::copy(e.path(), copy);
  Round();
  const std::string once = Standings(*hub);
  EXPECT_EQ(Count(once, "\"player\": \"ALAN ALPHA\""), 3u) << "today, in the month and in the season\n" << once;
  // The same results file comes again, and the coordinator's standings reach BBB twice.
  PutBack(copy, aaa->Outbox(*hub));
  std::string standings_file = ReadFile(bbb->LeagueFolder() + "/standings.lvl");
  Queue(hub->Outbox(*bbb), standings_file);
  Round();
  EXPECT_EQ(Standings(*hub), once);
  ExpectSameStandingsEverywhere();
  EXPECT_EQ(ReadFile(bbb->LeagueFolder() + "/standings.lvl"), standings_file);
  for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) EXPECT_EQ(Refused(*b), 0u) << b->Log();
  EXPECT_TRUE(fs::is_empty(hub->Inbox(*aaa)));
  EXPECT_TRUE(fs::is_empty(bbb->Inbox(*hub)));
}

TEST_F(LeagueE2E, FilesOutOfOrderChangeNothing) {
  // The start of a game and its end, the end's file delivered first.
  Played(*aaa, "ALAN ALPHA", 0);
  aaa->League("toss");
  Hold(aaa->Outbox(*hub), aaa->dir() + "/older");
  Played(*aaa, "ALAN ALPHA", 80);
  Round();
  const std::string newer = Standings(*hub);
  EXPECT_NE(newer.find("\"score\": 80"), std::string::npos) << newer;
  // Yesterday's standings reach BBB after today's, and the older results file reaches the coordinator.
  PutBack(aaa->dir() + "/older", aaa->Outbox(*hub));
  Round();
  EXPECT_EQ(Standings(*hub), newer);
  ExpectSameStandingsEverywhere();
  for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) EXPECT_EQ(Refused(*b), 0u) << b->Log();
}

TEST_F(LeagueE2E, AForgedResultFromABoardNeverAdmittedIsRefused) {
  // EVIL was never admitted. Its sysop has stolen AAA's session password and
  // calls the coordinator as AAA's node: binkd takes the session, the league does not.
  LeagueBoard evil("EVIL", 2, false);
  evil.Link(*hub, passwords["AAA"]);
  Queue(evil.Outbox(*hub), SignedBy(evil, league::Kind::kResult, "EVIL", 0, OneResult("MALLORY", 900)));
  Queue(evil.Outbox(*hub), SignedBy(evil, league::Kind::kResult, "AAA", 0, OneResult("MALLORY AS AAA", 900)));
  ASSERT_EQ(evil.Poll(*hub), 0) << ReadFile(evil.dir() + "/binkd/binkd.log");
  hub->League("toss");
  EXPECT_EQ(Refused(*hub), 2u);
  EXPECT_NE(hub->Log().find("refused"), std::string::npos);
  EXPECT_NE(hub->Log().find("a bad signature"), std::string::npos) << hub->Log();
  EXPECT_NE(hub->Log().find("EVIL, a board whose files do not come through this box"), std::string::npos) << hub->Log();
  EXPECT_EQ(Standings(*hub).find("MALLORY"), std::string::npos);
  for (const auto& e : fs::directory_iterator(hub->LeagueFolder() + "/refused"))
    if (e.path().extension() == ".why") {
      EXPECT_FALSE(ReadFile(e.path()).empty());
    }
}

TEST_F(LeagueE2E, AMemberRemovedMidSeasonIsRefusedFromThenOnAndLeavesTheStandings) {
  Played(*aaa, "ALAN ALPHA", 90);
  Played(*bbb, "BETTY BETA", 150);
  Round();
  hub->League("remove", {"BBB"});
  Poll();
  bbb->League("toss");
  EXPECT_NE(bbb->Log().find("no longer a member"), std::string::npos) << bbb->Log();
  for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) b->SetTime("2027-01-15 12:00:00");
  Played(*bbb, "BETTY BETA", 160, 1);
  bbb->League("toss");
  EXPECT_EQ(LeagueFiles(bbb->Outbox(*hub)), 0u) << "a removed board sends no results";
  Queue(bbb->Outbox(*hub), SignedBy(*bbb, league::Kind::kResult, "BBB", 1, OneResult("BETTY BETA", 160, 1)));
  Played(*aaa, "ALAN ALPHA", 100, 1);
  Round();
  EXPECT_NE(hub->Log().find("a removed member"), std::string::npos) << hub->Log();
  const std::string standings = Standings(*hub);
  EXPECT_EQ(standings.find("BETTY"), std::string::npos) << standings;
  EXPECT_NE(standings.find("ALAN ALPHA"), std::string::npos);
  EXPECT_EQ(Standings(*aaa), standings);
}

TEST_F(LeagueE2E, MembersPlayOnWhileTheCoordinatorIsSilentAndResultsFlowWhenItReturns) {
  hub->StopMailer();
  for (LeagueBoard* m : Members()) m->SetTime("2027-01-15 12:00:00");
  EXPECT_NE(aaa->League("show").find("Set for 2027-01-15: here"), std::string::npos);
  Played(*aaa, "ALAN ALPHA", 70, 1);
  Played(*bbb, "BETTY BETA", 60, 1);
  for (LeagueBoard* m : Members()) {
    m->League("toss");
    EXPECT_NE(m->Poll(*hub), -1);  // no answer: the files wait in the box
    EXPECT_EQ(LeagueFiles(m->Outbox(*hub)), 1u) << m->tag();
  }
  for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) b->SetTime("2027-01-16 12:00:00");
  hub->StartMailer();
  Round();
  const std::string standings = Standings(*hub);
  EXPECT_NE(standings.find("\"player\": \"ALAN ALPHA\""), std::string::npos) << standings << hub->Log();
  EXPECT_NE(standings.find("\"player\": \"BETTY BETA\""), std::string::npos);
  ExpectSameStandingsEverywhere();
}

TEST_F(LeagueE2E, ClocksHoursApartAcrossMidnightEachPlayTheirOwnDay) {
  hub->SetTime("2027-01-14 23:00:00");
  aaa->SetTime("2027-01-15 02:00:00");  // three hours ahead: already tomorrow
  bbb->SetTime("2027-01-14 20:00:00");  // three hours behind
  EXPECT_NE(aaa->League("show").find("Set for 2027-01-15: here"), std::string::npos) << "sent ahead";
  Played(*hub, "HANNA HUB", 120);
  Played(*aaa, "ALAN ALPHA", 90, 1);
  Played(*bbb, "BETTY BETA", 150);
  Round();
  std::string standings = Standings(*hub);
  EXPECT_NE(standings.find("\"day\": \"2027-01-14\""), std::string::npos);
  EXPECT_NE(standings.find("BETTY BETA"), std::string::npos);
  EXPECT_NE(standings.find("HANNA HUB"), std::string::npos);
  for (LeagueBoard* b : {hub.get(), aaa.get(), bbb.get()}) EXPECT_EQ(Refused(*b), 0u) << b->Log();
  hub->SetTime("2027-01-15 01:00:00");
  aaa->SetTime("2027-01-15 04:00:00");
  bbb->SetTime("2027-01-14 22:00:00");
  Round();
  standings = Standings(*hub);
  EXPECT_NE(standings.find("\"day\": \"2027-01-15\""), std::string::npos);
  EXPECT_NE(standings.substr(standings.find("\"today\"")).find("ALAN ALPHA"), std::string::npos) << standings;
  ExpectSameStandingsEverywhere();
}
