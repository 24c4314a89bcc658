// Three boards' league folders in one process, the mailer played by moving
// files from one board's outbound box to the other's inbound box.

#include "league/league.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "harness.h"
#include "league/fields.h"
#include "league/keys.h"
#include "league/mailbox.h"
#include "league/own_results.h"
#include "pc/dos_files.h"
#include "pc/file_system.h"
#include "tools/sysop_commands.h"

namespace league {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Day numbers count from 1970-01-01, as the sum below needs: this date is day 20832, and its noon
// is 20832 * 86400 + 43200 = 1799928000.
const DayNumber kToday = *ParseDay("2027-01-14");
const Moment kNoon{static_cast<int64_t>(kToday) * 86400 + 12 * 3600, kToday};

// Both halves of a Moment move together, so the clock time and the day never disagree: DaysOn(1)
// is 1800014400 on day 20833.
Moment DaysOn(int days) { return {kNoon.unix_time + days * 86400, kNoon.today + days}; }

/// One board: its door directory, its league, what it said and logged.
struct Board {
  // The message callbacks capture `this`, so a Board has to stay where it was built. An empty name
  // becomes the tag with " BBS" added, as in "HUB BBS".
  Board(const std::string& board_tag, bool coordinator, const std::string& board_name = "") : tag(board_tag) {
    testing_support::WriteFile(dir.path() + "/LORVO.DAT",
                               testing_support::ReadFile(testing_support::SourcePath("data/LORVO.DAT")));
    league = std::make_unique<League>(files, dir.path(), "QUIZNET",
                                      Messages{[this](const std::string& l) { said.push_back(l); },
                                               [this](const std::string& l) { logged.push_back(l); }});
    // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function they stand in,
    // which a constructor does not allow.
    EXPECT_EQ(league->Init(board_tag, board_name.empty() ? board_tag + " BBS" : board_name, coordinator, kNoon), 0)
        << Said();
  }
  // Makes the folder on first use and leaves an existing one as it is, so tests can ask for the
  // same box again just to get its path.
  std::string Box(const std::string& name) {
    std::string path = dir.path() + "/" + name;
    fs::create_directories(path);
    return path;
  }
  // Only the first 64 characters, the hex digits of the key, are handed on as Join and Admit take
  // them; whatever follows in the file is cut off.
  std::string Key() const { return testing_support::ReadFile(league->folder() + "/public.key").substr(0, 64); }
  std::string Said() const {
    std::string all;
    for (const std::string& l : said) all += l + "\n";
    for (const std::string& l : logged) all += "log: " + l + "\n";
    return all;
  }
  // Looks for a part of a line, and only among the logged lines: text that was merely said to the
  // sysop does not count.
  bool Logged(const std::string& text) const {
    for (const std::string& l : logged)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // The count of right answers is derived from the score, so 120 points mean 12 right. A failed
  // ASSERT here leaves only this helper; the test that called it goes on.
  void Play(const std::string& player, uint32_t score, const Moment& when = kNoon) {
    Result r{when.today, "", player, score, score / 10, 60, true, 0, when.unix_time};
    ASSERT_EQ(AddOwnResult(pc::DosFiles(league->folder()), r), pc::doserr::kNone);
  }
  // Gives the standings as text so that two boards can be compared with one string comparison.
  // When there are none, the fault takes their place and shows up in the failing test's output.
  std::string Standings() {
    std::string fault;
    std::optional<league::Standings> s = league->ReadStandings(fault);
    return s ? StandingsBody(*s) : "none: " + fault;
  }

  std::string tag;
  TempDir dir;
  pc::HostFileSystem files;
  // Declared after dir and files, so it is destroyed before the file system it was given and
  // before its folder goes away.
  std::unique_ptr<League> league;
  std::vector<std::string> said, logged;
};

/// Moves every whole file from one box to another, as the mailer does; how many.
int Deliver(const std::string& outbox, const std::string& inbox) {
  int moved = 0;
  for (const auto& entry : fs::directory_iterator(outbox)) {
    std::string name = entry.path().filename();
    // PlaceInOutbox writes under a dot name before the file gets its real one, so a dot name is a
    // file still in the making and not to be carried.
    if (name[0] == '.') continue;
    fs::rename(entry.path(), inbox + "/" + name);
    ++moved;
  }
  return moved;
}

/// A coordinator HUB and members AAA and BBB, admitted, each with its boxes.
struct League3 : ::testing::Test {
  Board hub{"HUB", true}, aaa{"AAA", false}, bbb{"BBB", false};
  // Holds the members only, by pointer to the boards above; the hub is handled apart in each loop.
  // Being a map, it goes through AAA before BBB every time.
  std::map<std::string, Board*> members = {{"AAA", &aaa}, {"BBB", &bbb}};

  // Follows the order real boards need: the boxes are set up, the members ask to join, the mail
  // carries the requests, the hub's toss reads them, and only then can the hub admit each member
  // by its key. Every test of this fixture therefore starts with both members admitted.
  void SetUp() override {
    for (auto& [tag, m] : members) {
      ASSERT_EQ(hub.league->SetPeer({tag, hub.Box("out-" + tag), hub.Box("in-" + tag)}), 0) << hub.Said();
      ASSERT_EQ(m->league->Join("HUB", hub.Key(), m->Box("out"), m->Box("in"), kNoon), 0) << m->Said();
    }
    Mail();
    ASSERT_EQ(hub.league->Toss(kNoon), 0) << hub.Said();
    for (auto& [tag, m] : members) {
      EXPECT_TRUE(hub.Logged("join request from " + tag)) << hub.Said();
      ASSERT_EQ(hub.league->Admit(tag, m->Key(), kNoon), 0) << hub.Said();
    }
    // Admission happens on the hub alone; this round carries its outcome to the members and lets
    // them take it in.
    Round(kNoon);
  }
  /// Every outbound box to the inbound box across; how many files went.
  int Mail() {
    int moved = 0;
    // One pass carries what already lies in the outboxes, both ways, and tosses nothing. An answer
    // to a carried file needs a toss and another pass. A result of 0 therefore means that no board
    // had anything waiting to go.
    for (auto& [tag, m] : members) {
      moved += Deliver(m->dir.path() + "/out", hub.dir.path() + "/in-" + tag);
      moved += Deliver(hub.dir.path() + "/out-" + tag, m->dir.path() + "/in");
    }
    return moved;
  }
  /// The members' tosses, the mail, the coordinator's toss, the mail, the members' tosses.
  void Round(const Moment& when) {
    // Each member tosses twice: first to send its new results, and at the end to take in the
    // standings the hub made from them. With one toss fewer the members would still hold the older
    // standings. A failed ASSERT leaves only this helper.
    for (auto& [tag, m] : members) ASSERT_EQ(m->league->Toss(when), 0) << m->Said();
    Mail();
    ASSERT_EQ(hub.league->Toss(when), 0) << hub.Said();
    Mail();
    for (auto& [tag, m] : members) ASSERT_EQ(m->league->Toss(when), 0) << m->Said();
  }
  /// A file sealed by `signer` (a folder's secret key) with the fields given.
  static std::string Forged(Board& signer, Kind kind, const std::string& from, const std::string& league_name,
                            DayNumber day, const std::string& body) {
    // The signing key and the claimed sender are separate, so a file can be properly sealed and
    // still lie: the outsider's key with "AAA" as sender gives a bad signature, while AAA's own
    // key with "OTHERS" gives a good signature for another league.
    SecretKey secret;
    pc::HostFileSystem files;
    EXPECT_EQ(ReadSecretKeyFile(files, signer.league->folder() + "/secret.key", secret), "");
    return SealFile({kind, league_name, from, 99, day, kNoon.unix_time, body}, secret);
  }
  // Names the file as PlaceInOutbox would, from a hash of its bytes, so a toss takes it for a
  // league file. The same bytes get the same name again.
  static std::string Drop(const std::string& box, const std::string& bytes) {
    std::string name = ShortHash(bytes) + ".lvl";
    testing_support::WriteFile(box + "/" + name, bytes);
    return name;
  }
  // A file ending in .why goes along with a refused one and is not counted. The folder must exist
  // even when nothing was refused, since directory_iterator throws on a missing one.
  static size_t Refused(Board& b) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(b.league->folder() + "/refused"))
      n += e.path().extension() == ".why" ? 0 : 1;
    return n;
  }
};

TEST_F(League3, EveryBoardEndsWithTheSameStandingsAndASecondTossSendsNothing) {
  // Proves what SetUp promises to the other tests: all three boards are playing and hold the set
  // for today.
  for (auto* b : {&hub, &aaa, &bbb}) {
    std::string fault;
    EXPECT_TRUE(b->league->Playing(fault)) << b->tag << ": " << fault;
    EXPECT_TRUE(b->league->ReadSet(kToday, fault)) << b->tag << ": " << fault;
  }
  // The scores rank the boards BBB, HUB, AAA, which is neither the order of their tags nor the
  // order of play, so a list that was never sorted by score would fail.
  hub.Play("HANNA HUB", 120);
  aaa.Play("ALAN ALPHA", 90);
  bbb.Play("BETTY BETA", 150);
  Round(kNoon);
  std::string standings = hub.Standings();
  EXPECT_NE(standings.find("today\t1\tBBB\tBETTY BETA\t150"), std::string::npos) << standings;
  EXPECT_NE(standings.find("today\t2\tHUB\tHANNA HUB\t120"), std::string::npos) << standings;
  EXPECT_NE(standings.find("today\t3\tAAA\tALAN ALPHA\t90"), std::string::npos) << standings;
  EXPECT_EQ(aaa.Standings(), standings);
  EXPECT_EQ(bbb.Standings(), standings);

  // Everything has been taken in by now, so these tosses must find nothing new to send. Otherwise
  // boards would keep mailing each other the same content for ever.
  for (auto* b : {&hub, &aaa, &bbb}) {
    b->said.clear();
    ASSERT_EQ(b->league->Toss(kNoon), 0);
  }
  EXPECT_EQ(Mail(), 0) << hub.Said() << aaa.Said() << bbb.Said();
  for (auto* b : {&hub, &aaa, &bbb}) EXPECT_EQ(Refused(*b), 0u) << b->Said();
}

TEST_F(League3, AFileDeliveredTwiceOrOutOfOrderChangesNothing) {
  aaa.Play("ALAN ALPHA", 0);
  ASSERT_EQ(aaa.league->Toss(kNoon), 0);
  // The fixture's last mail emptied this outbox, so the first entry is the result file just
  // tossed. Its bytes are kept to be delivered again later.
  std::string started = testing_support::ReadFile(fs::directory_iterator(aaa.dir.path() + "/out")->path());
  aaa.Play("ALAN ALPHA", 80);  // the same game, finished: a newer record
  Round(kNoon);
  const std::string standings = hub.Standings();
  EXPECT_NE(standings.find("ALAN ALPHA\t80"), std::string::npos) << standings;

  // The first, older file comes again, as binkd names a second copy.
  std::string name = Drop(hub.dir.path() + "/in-AAA", started);
  // The postfix .1 still passes IsLeagueFileName, so the toss has to deal with both copies and
  // clear them from the box, as checked below.
  fs::copy_file(hub.dir.path() + "/in-AAA/" + name, hub.dir.path() + "/in-AAA/" + name + ".1");
  ASSERT_EQ(hub.league->Toss(kNoon), 0);
  EXPECT_EQ(hub.Standings(), standings);
  EXPECT_EQ(Mail(), 0) << "nothing changed, so nothing is sent";
  EXPECT_TRUE(fs::is_empty(hub.dir.path() + "/in-AAA"));

  // Yesterday's standings reach a member after today's.
  std::string today = testing_support::ReadFile(aaa.league->folder() + "/standings.lvl");
  Round(DaysOn(1));
  std::string tomorrow = aaa.Standings();
  Drop(aaa.dir.path() + "/in", today);
  // The old standings are genuine, properly sealed and only a day old. They must be passed over
  // without replacing the newer ones, and without being counted as refused.
  ASSERT_EQ(aaa.league->Toss(DaysOn(1)), 0);
  EXPECT_EQ(aaa.Standings(), tomorrow);
  EXPECT_EQ(Refused(aaa), 0u) << aaa.Said();
}

TEST_F(League3, WhatMustNotGetInIsRefusedLoggedAndMovedAside) {
  // A complete board with a key pair of its own, but one that never joined, so its seals are well
  // formed and yet belong to no member.
  Board outsider{"EVIL", false};
  // Well-formed content for an acceptable day, so that in the cases using it only the seal, the
  // sender, the league or the file's day can be the cause of refusal.
  const std::string result = ResultLines({{kToday, "", "CHEATER", 99999, 10, 1, true, 1, kNoon.unix_time}}, false);
  const std::string inbox = hub.dir.path() + "/in-AAA";
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"a board never admitted", Forged(outsider, Kind::kResult, "EVIL", "QUIZNET", kToday, result),
       "a board whose files do not come through this box"},
      {"a member's tag with another key", Forged(outsider, Kind::kResult, "AAA", "QUIZNET", kToday, result),
       "a bad signature"},
      {"the wrong league", Forged(aaa, Kind::kResult, "AAA", "OTHERS", kToday, result), "another league"},
      {"a day too far from today", Forged(aaa, Kind::kResult, "AAA", "QUIZNET", kToday - 10, result),
       "too far from today"},
      {"a result for a day too far",
       Forged(aaa, Kind::kResult, "AAA", "QUIZNET", kToday,
              ResultLines({{kToday - 9, "", "X", 1, 1, 1, true, 1, 0}}, false)),
       "too far from today"},
      {"a kind a member does not send",
       Forged(aaa, Kind::kStandings, "AAA", "QUIZNET", kToday, "season\t1\t2027-01-01\t-\n"), "does not send"},
      {"malformed content", Forged(aaa, Kind::kResult, "AAA", "QUIZNET", kToday, "result\t../../etc/passwd\n"),
       "malformed"},
      {"a size over the cap", std::string(kMostFileBytes + 1, 'x'), "size cap"},
  };
  // Counts along with the cases: each one must add exactly one file to the refused folder, neither
  // none nor two.
  size_t refused = 0;
  for (const Case& c : cases) {
    // Cleared for each case, or a reason logged for an earlier one could satisfy the check; "too
    // far from today" is expected twice.
    hub.logged.clear();
    std::string name = Drop(inbox, c.bytes);
    // A refused file does not make the toss itself fail, so one bad file cannot hold up the rest
    // of the mail.
    ASSERT_EQ(hub.league->Toss(kNoon), 0) << c.what;
    EXPECT_FALSE(fs::exists(inbox + "/" + name)) << c.what;
    EXPECT_EQ(Refused(hub), ++refused) << c.what;
    EXPECT_TRUE(hub.Logged(c.why)) << c.what << "\n" << hub.Said();
  }
  EXPECT_EQ(hub.Standings().find("CHEATER"), std::string::npos);
  // Files of another form than the league's own are not the league's: left alone.
  testing_support::WriteFile(inbox + "/0000abcd.pkt", "netmail");
  // The first twenty characters have the right form, but the postfix .hr is not a dot and digits,
  // so the name marks no league file. The .pkt name already fails by its length.
  testing_support::WriteFile(inbox + "/0123456789abcdef.lvl.hr", "partial");
  ASSERT_EQ(hub.league->Toss(kNoon), 0);
  EXPECT_TRUE(fs::exists(inbox + "/0000abcd.pkt"));
  EXPECT_TRUE(fs::exists(inbox + "/0123456789abcdef.lvl.hr"));
}

TEST_F(League3, ARemovedMembersLaterFilesAreRefusedAndItsPlayersLeaveTheStandings) {
  aaa.Play("ALAN ALPHA", 90);
  bbb.Play("BETTY BETA", 150);
  Round(kNoon);
  ASSERT_EQ(hub.league->Remove("BBB", kNoon), 0) << hub.Said();
  // The removal reaches BBB only by mail; until its own next toss the member cannot know of it.
  Mail();
  ASSERT_EQ(bbb.league->Toss(kNoon), 0);
  std::string fault;
  EXPECT_FALSE(bbb.league->Playing(fault));
  EXPECT_TRUE(bbb.Logged("no longer a member")) << bbb.Said();

  bbb.Play("BETTY BETA", 200, DaysOn(1));
  // Sealed by hand with BBB's real key, so that a later file surely reaches the hub, whatever
  // BBB's own toss does now that it is out.
  Drop(hub.dir.path() + "/in-BBB",
       Forged(bbb, Kind::kResult, "BBB", "QUIZNET", kToday + 1,
              ResultLines({{kToday + 1, "", "BETTY BETA", 200, 10, 60, true, 9, 0}}, false)));
  Round(DaysOn(1));
  EXPECT_TRUE(hub.Logged("a removed member")) << hub.Said();
  // Neither the new 200 points nor the 150 from before the removal may be left.
  EXPECT_EQ(hub.Standings().find("BETTY"), std::string::npos) << hub.Standings();
  EXPECT_NE(aaa.Standings().find("ALAN ALPHA"), std::string::npos);
  EXPECT_EQ(aaa.Standings(), hub.Standings());
}

TEST_F(League3, MembersPlayOnWhileTheCoordinatorIsSilentAndTheResultsFlowWhenItReturns) {
  // The coordinator neither tosses nor answers for a day: the sets sent ahead carry the members.
  for (int day = 0; day <= 1; ++day) {
    std::string fault;
    // No round has run since SetUp, so the set for the next day must have come ahead of time with
    // the first mail.
    EXPECT_TRUE(aaa.league->ReadSet(kToday + day, fault)) << fault;
    aaa.Play("ALAN ALPHA", 50 + static_cast<uint32_t>(day), DaysOn(day));
    // Nothing is carried between these tosses; the results wait in AAA's outbox until the round
    // below.
    ASSERT_EQ(aaa.league->Toss(DaysOn(day)), 0) << aaa.Said();
  }
  Round(DaysOn(2));
  std::string standings = aaa.Standings();
  // Both silent days count: 50 points on the first and 51 on the second make 101 for the month.
  EXPECT_NE(standings.find("month\t1\tAAA\tALAN ALPHA\t101\t"), std::string::npos) << standings;
}

/// The host's files, but the process is killed (Killed thrown) just before
/// the n-th call that changes the folder's names: an open that may create or
/// write, a rename, a link, a removal, a folder's sync.
class KilledAt : public pc::HostFileSystem {
 public:
  // Thrown in place of a real kill, so the test process lives on. Unlike a kill, it unwinds the
  // stack, and destructors still run.
  struct Killed {};
  explicit KilledAt(int n) : left_(n) {}
  Opened Open(const std::string& path, int flags, uint32_t mode) override {
    // Opens for reading only are not counted: they change nothing on disk, so a kill before one
    // leaves the same folder as a kill at the step before it.
    if (flags & (O_CREAT | O_WRONLY | O_RDWR)) Step();
    return HostFileSystem::Open(path, flags, mode);
  }
  int Rename(const std::string& from, const std::string& to) override {
    Step();
    return HostFileSystem::Rename(from, to);
  }
  int Link(const std::string& existing, const std::string& new_path) override {
    Step();
    return HostFileSystem::Link(existing, new_path);
  }
  int Remove(const std::string& path) override {
    Step();
    return HostFileSystem::Remove(path);
  }
  int SyncDirectory(const std::string& path) override {
    Step();
    return HostFileSystem::SyncDirectory(path);
  }

 private:
  void Step() {
    // KilledAt(1) throws at the first step. If the toss takes fewer than n steps the count never
    // reaches zero, and the toss runs to its end.
    if (--left_ == 0) throw Killed{};
  }
  int left_;
};

/// A folder's files kept aside, to start each run again from them.
struct Kept {
  explicit Kept(const std::string& folder) : from(folder), copy(folder + ".kept") {
    fs::copy(from, copy, fs::copy_options::recursive);
  }
  void Restore() const {
    // Removed before copying, because a plain copy over the folder would leave behind the extra
    // files that a killed run had made.
    fs::remove_all(from);
    fs::copy(copy, from, fs::copy_options::recursive);
  }
  ~Kept() { fs::remove_all(copy); }
  std::string from, copy;
};

TEST_F(League3, ATossKilledAtAnyStepLosesNothingAndTheNextOneFinishesIt) {
  aaa.Play("ALAN ALPHA", 90);
  ASSERT_EQ(aaa.league->Toss(kNoon), 0);
  ASSERT_EQ(Mail(), 1);
  const Kept hub_kept(hub.dir.path()), aaa_kept(aaa.dir.path());
  bool finished = false;
  // Kills at step 1, then 2, and so on, until a toss gets through without being killed. The number
  // of steps need not be known, and new steps in a toss are covered by themselves.
  for (int n = 1; !finished; ++n) {
    SCOPED_TRACE("killed before step " + std::to_string(n));
    hub_kept.Restore();
    aaa_kept.Restore();
    KilledAt killing(n);
    // A second League over the hub's own folder, with the killing file system under it and no
    // callbacks. Only what it leaves on disk can reach hub.league afterwards.
    League killed(killing, hub.dir.path(), "QUIZNET", {});
    try {
      // When Killed is thrown the assignment never happens, so `finished` stays false and the loop
      // goes on to the next step.
      finished = killed.Toss(kNoon) == 0;
    } catch (const KilledAt::Killed&) {
    }
    // The ordinary league has to finish from whatever state the killed toss left, with no repair
    // between.
    ASSERT_EQ(hub.league->Toss(kNoon), 0) << hub.Said();
    Mail();
    ASSERT_EQ(aaa.league->Toss(kNoon), 0) << aaa.Said();
    EXPECT_NE(hub.Standings().find("today\t1\tAAA\tALAN ALPHA\t90"), std::string::npos) << hub.Standings();
    EXPECT_EQ(aaa.Standings(), hub.Standings());
    EXPECT_EQ(Refused(hub), 0u) << hub.Said();
    EXPECT_TRUE(fs::is_empty(hub.dir.path() + "/in-AAA"));
    // A failed EXPECT does not end the test, so without this every later step could fail in the
    // same way and bury the first trace.
    if (HasFailure()) break;
  }
}

/// The host's files for a user who may add no file to the folders under
/// `folder` (a toss run from cron as another user than the folder's owner):
/// every new file there is refused.
class NoNewFiles : public pc::HostFileSystem {
 public:
  explicit NoNewFiles(std::string folder) : folder_(std::move(folder)) {}
  Opened Open(const std::string& path, int flags, uint32_t mode) override {
    // WriteNewFile opens with O_EXCL, so files made through it under the folder fail with EACCES.
    // Opens without that flag, reads among them, still go through to the host.
    if ((flags & O_EXCL) && path.starts_with(folder_)) return {nullptr, EACCES};
    return HostFileSystem::Open(path, flags, mode);
  }

 private:
  std::string folder_;
};

TEST_F(League3, AFileTheBoardCannotKeepStaysInItsBoxForTheNextToss) {
  // A member that cannot write its folder: the set and the standings that came wait.
  hub.Play("HANNA HUB", 120, DaysOn(1));
  ASSERT_EQ(hub.league->Toss(DaysOn(1)), 0) << hub.Said();
  Mail();
  const std::string inbox = aaa.dir.path() + "/in";
  // The empty braces make a default directory_iterator, which is the end of the listing, so the
  // distance is the number of files in the box.
  const size_t waiting = static_cast<size_t>(std::distance(fs::directory_iterator(inbox), {}));
  ASSERT_GE(waiting, 2u);
  NoNewFiles refusing(aaa.league->folder());
  League unwritable(refusing, aaa.dir.path(), "QUIZNET",
                    {nullptr, [&](const std::string& l) { aaa.logged.push_back(l); }});
  // The return value is not what counts here; the checks below ask only whether the files still
  // wait and the log says so.
  static_cast<void>(unwritable.Toss(DaysOn(1)));
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(inbox), {})), waiting);
  EXPECT_TRUE(aaa.Logged("for the next toss")) << aaa.Said();
  // Failing to store a file is the board's trouble and not the file's, so it must not be set aside
  // as refused.
  EXPECT_EQ(Refused(aaa), 0u);
  ASSERT_EQ(aaa.league->Toss(DaysOn(1)), 0) << aaa.Said();
  EXPECT_TRUE(fs::is_empty(inbox));
  EXPECT_EQ(aaa.Standings(), hub.Standings());

  // A coordinator whose merged results cannot be read (grown past what it reads) never writes them over.
  aaa.Play("ALAN ALPHA", 90, DaysOn(1));
  ASSERT_EQ(aaa.league->Toss(DaysOn(1)), 0);
  ASSERT_EQ(Mail(), 1);
  const std::string results = hub.league->folder() + "/results";
  fs::rename(results, results + ".real");
  testing_support::WriteFile(results, "");
  // One byte past 64 MiB, 67108865 bytes in all. The size kept after the failed toss shows that
  // the file was not written over.
  ASSERT_EQ(truncate(results.c_str(), static_cast<off_t>(64 << 20) + 1), 0);  // sparse: no disk taken
  EXPECT_NE(hub.league->Toss(DaysOn(1)), 0);
  EXPECT_EQ(fs::file_size(results), static_cast<uintmax_t>(64 << 20) + 1);
  EXPECT_FALSE(fs::is_empty(hub.dir.path() + "/in-AAA"));
  EXPECT_EQ(Refused(hub), 0u);
  fs::rename(results + ".real", results);
  // With the real file back, the waiting result is merged into it: ALAN's 90 comes in and HANNA's
  // 120, stored earlier, is still there.
  ASSERT_EQ(hub.league->Toss(DaysOn(1)), 0) << hub.Said();
  EXPECT_TRUE(fs::is_empty(hub.dir.path() + "/in-AAA"));
  EXPECT_NE(hub.Standings().find("ALAN ALPHA\t90"), std::string::npos) << hub.Standings();
  EXPECT_NE(hub.Standings().find("HANNA HUB\t120"), std::string::npos) << hub.Standings();
}

TEST(LeagueCommands, RefuseWhatWouldLetAnUncheckedKeyOrBoardIn) {
  Board hub("HUB", true), aaa("AAA", false), other("OTHER", false);
  // Stops short of admission: the hub has read AAA's join request and its key but has not let it
  // in, which is the state most of the cases below need.
  ASSERT_EQ(aaa.league->Join("HUB", hub.Key(), aaa.Box("out"), aaa.Box("in"), kNoon), 0);
  ASSERT_EQ(hub.league->SetPeer({"AAA", hub.Box("out-AAA"), hub.Box("in-AAA")}), 0);
  Deliver(aaa.dir.path() + "/out", hub.dir.path() + "/in-AAA");
  ASSERT_EQ(hub.league->Toss(kNoon), 0);
  struct Case {
    const char* what;
    std::function<int()> run;
    const char* says;
  } cases[] = {
      {"a key other than the join request's", [&] { return hub.league->Admit("AAA", other.Key(), kNoon); },
       "came with another key"},
      {"a key that is not one", [&] { return hub.league->Admit("AAA", "00ff", kNoon); }, "64 hex digits"},
      {"a board without boxes", [&] { return hub.league->Admit("BBB", other.Key(), kNoon); }, "boxes"},
      {"a member admitting", [&] { return aaa.league->Admit("HUB", hub.Key(), kNoon); }, "only the coordinator"},
      {"the coordinator joining", [&] { return hub.league->Join("AAA", aaa.Key(), "/tmp", "/tmp", kNoon); },
       "coordinator"},
      {"another coordinator key than the one pinned",
       [&] { return aaa.league->Join("HUB", other.Key(), aaa.Box("out"), aaa.Box("in"), kNoon); }, "pinned"},
      {"a second init", [&] { return aaa.league->Init("AAA", "AAA BBS", false, kNoon); }, "there already"},
  };
  // The cases hold functions, so each command runs only here, after the messages were cleared. The
  // complaint may come from either board, so both are searched.
  for (const Case& c : cases) {
    hub.said.clear();
    aaa.said.clear();
    EXPECT_NE(c.run(), 0) << c.what;
    EXPECT_NE((hub.Said() + aaa.Said()).find(c.says), std::string::npos) << c.what << "\n" << hub.Said() << aaa.Said();
  }
  TempDir fresh;
  std::vector<std::string> said;
  League unmade(aaa.files, fresh.path(), "FRESH", {[&](const std::string& l) { said.push_back(l); }, nullptr});
  // The tag holds a slash and dots, which would act as a path if it ever became part of a file
  // name.
  EXPECT_NE(unmade.Init("aa/..", "X", false, kNoon), 0);
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said[0].find("tag"), std::string::npos);
  EXPECT_FALSE(fs::exists(fresh.path() + "/league")) << "nothing made for a refused init";
  // The literal is split because a hex escape takes in every hex digit that follows it, and B is
  // one.
  EXPECT_NE(unmade.Init("AA",
                        "A\x7F"
                        "B",
                        false, kNoon),
            0)
      << "a name its own settings could not hold";
  EXPECT_FALSE(fs::exists(fresh.path() + "/league"));
  std::string fault;
  EXPECT_FALSE(aaa.league->Playing(fault)) << "never admitted";
  // The right key is still accepted after all the refusals, so none of them spoiled the pending
  // request.
  ASSERT_EQ(hub.league->Admit("AAA", aaa.Key(), kNoon), 0) << hub.Said();
}

// A board's name comes from its own sysop: the sysop's tool tells it, and
// logs it, without what a terminal would act on (C1's CSI, as UTF-8).
TEST(LeagueCommands, ABoardsNameReachesTheSysopsTerminalAndLogAsTextOnly) {
  // C2 9B is the UTF-8 form of U+009B, which some terminals take as the start of a control
  // sequence. The literal is split so that the digit 2 is not read as part of the escape.
  Board hub("HUB", true), aaa("AAA", false,
                              "EVIL\xC2\x9B"
                              "2J BBS");
  // The sysop tool below is given no time, so the join request is stamped with the real one and
  // not with the fixed day in 2027.
  const int64_t now = time(nullptr);  // the tool's own clock
  ASSERT_EQ(
      aaa.league->Join("HUB", hub.Key(), aaa.Box("out"), aaa.Box("in"), {now, static_cast<DayNumber>(now / 86400)}), 0);
  ASSERT_EQ(hub.league->SetPeer({"AAA", hub.Box("out-AAA"), hub.Box("in-AAA")}), 0);
  Deliver(aaa.dir.path() + "/out", hub.dir.path() + "/in-AAA");
  const std::string log = hub.dir.path() + "/sysop.log";
  std::string told;
  // The order matters: the toss takes in the join request, admit needs that request, and show then
  // lists the member as active.
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"toss", "QUIZNET"}, {"admit", "QUIZNET", "AAA", "--key", aaa.Key()}, {"show", "QUIZNET"}}) {
    std::vector<std::string> args = {"--dir", hub.dir.path(), "league"};
    args.insert(args.end(), command.begin(), command.end());
    args.insert(args.end(), {"--log", log});
    std::ostringstream out, err;
    EXPECT_EQ(tools::RunSysopTool(args, out, err), 0) << command[0] << ": " << err.str();
    told += out.str() + err.str();
  }
  // Both output streams and the log go into one string, so a raw control character in any of them
  // fails the last check. The two bytes come out as one question mark.
  told += testing_support::ReadFile(log);
  EXPECT_NE(told.find("join request from AAA (EVIL?2J BBS)"), std::string::npos) << told;
  EXPECT_NE(told.find("Member AAA (EVIL?2J BBS): active"), std::string::npos) << told;
  EXPECT_EQ(told.find("\xC2\x9B"), std::string::npos);
}

TEST(LeagueKeys, TheSecretKeyIsAFileOfItsOwnThatOnlyItsOwnerMayRead) {
  Board hub("HUB", true);
  const std::string path = hub.league->folder() + "/secret.key";
  struct stat st {};
  // lstat looks at the name itself, so a symbolic link here would not pass with the mode of its
  // target.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const std::string& l : hub.said) EXPECT_EQ(l.find(HexOf(testing_support::ReadFile(path))), std::string::npos);
  pc::HostFileSystem files;
  SecretKey key;
  // The attempt must fail because the path is taken; the reads further down rely on the first key
  // file still being there.
  EXPECT_NE(WriteSecretKeyFile(files, path, key), 0) << "never over a key that is there";
  // Group read alone is enough for a refusal, and the message has to name the mode that is wanted.
  chmod(path.c_str(), 0640);
  EXPECT_NE(ReadSecretKeyFile(files, path, key).find("0600"), std::string::npos);
  fs::rename(path, path + ".real");
  fs::create_symlink(path + ".real", path);
  EXPECT_EQ(ReadSecretKeyFile(files, path, key), "it is a symbolic link");
  ASSERT_EQ(unlink(path.c_str()), 0);
  // Given mode 0600, so only the file's type can be at fault. A plain blocking open of a FIFO for
  // reading would wait for a writer and hang the test.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadSecretKeyFile(files, path, key), "it is a FIFO, not a file");
}

}  // namespace
}  // namespace league
