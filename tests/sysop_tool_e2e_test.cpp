// The built sysop tool on a door's directory while doors play in it: each
// change it makes replaces the bulletin whole, and a door that was waiting
// for the bulletin's lock meanwhile posts into the new file, so no score is
// lost. And the tool's exit statuses as a board's scripts see them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "built_door.h"
#include "game/bulletin.h"

namespace {

using testing_support::Caller;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int kNodes = 8;
constexpr int kGone = 400;

/// Runs the built tool; its exit status.
int Sysop(const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(LORVO_SYSOP_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(LORVO_SYSOP_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Name(int node) { return "PLAYER NUMBER " + std::to_string(node); }

TEST(SysopToolE2E, RewritesTheBulletinWhileDoorsPostIntoIt) {
  std::signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  WriteFile(dir.path() + "/LORVO.DAT", testing_support::EasyQuestions());
  std::string bulletin;
  for (int k = 0; k < kGone; ++k) bulletin += game::BulletinRecordBytes({"GONE " + std::to_string(k), 5, "01-01-2026"});
  WriteFile(dir.path() + "/Lorvo.Win", bulletin);

  struct Node {
    std::unique_ptr<DoorProcess> door;
    std::unique_ptr<Caller> caller;
    bool ok = false;
  };
  std::vector<Node> nodes(kNodes);
  for (int n = 0; n < kNodes; ++n) {
    const std::string node = "NODE" + std::to_string(n);
    testing_support::SetUpNode(dir.path(), node, {.node = n + 1, .caller = Name(n)});
    DoorOptions options;
    options.args = {node + ".CFG"};
    testing_support::Call call(dir.path(), options);
    ASSERT_TRUE(call.door && call.caller);
    nodes[static_cast<size_t>(n)].door = std::move(call.door);
    nodes[static_cast<size_t>(n)].caller = std::move(call.caller);
  }
  // The sysop takes the old names off, one run of the tool each, while the
  // callers play and their doors post.
  int removed = 0;
  std::thread sysop([&] {
    for (int k = 0; k < kGone; ++k) {
      if (Sysop({"--dir", dir.path(), "bulletin", "--remove", "GONE " + std::to_string(k)}) == 0) ++removed;
      if (k % 50 == 0) {  // and looks, which change nothing
        EXPECT_EQ(Sysop({"--dir", dir.path(), "bulletin", "--csv"}), 0);
        EXPECT_EQ(Sysop({"--dir", dir.path(), "players"}), 0);
      }
    }
  });
  std::vector<std::thread> callers;
  for (Node& node : nodes)
    callers.emplace_back([&node] {
      Caller& c = *node.caller;
      node.ok = c.WaitFor("Press Enter To Start Playing", 60) && c.Send("\r") &&
                c.WaitFor("To Return To TEST BBS: ", 60) && c.Send("1\r") &&
                c.WaitFor("To Return To TEST BBS: ", 60) && c.Send("5\r") &&
                c.WaitFor("Press Enter To Exit", 60) && c.Send("\r");
      c.ReadToEnd(20);
    });
  for (std::thread& t : callers) t.join();
  sysop.join();
  for (Node& node : nodes) {
    EXPECT_TRUE(node.ok);
    ASSERT_TRUE(node.door->WaitExit(20));
    EXPECT_EQ(node.door->status(), 0) << node.door->Stderr();
  }
  EXPECT_EQ(removed, kGone);
  // Every caller's record, with his points, and none of the old names.
  std::map<std::string, double> listed;
  std::string left = ReadFile(dir.path() + "/Lorvo.Win");
  for (size_t at = 0; at < left.size(); at += game::kBulletinRecordLength) {
    game::BulletinRecord r = game::ParseBulletinRecord(left.substr(at, game::kBulletinRecordLength));
    listed[r.name.substr(0, r.name.find_last_not_of(' ') + 1)] = r.score;
  }
  std::map<std::string, double> expected;
  for (int n = 0; n < kNodes; ++n) expected[Name(n)] = 10;
  EXPECT_EQ(listed, expected);
}

// A build that replaces LORVO.DAT mid-visit leaves the door playing on with
// the questions it read; the next visit reads the new file.
TEST(SysopToolE2E, ADoorThatReadTheQuestionsPlaysOnWhenTheFileIsReplaced) {
  std::signal(SIGPIPE, SIG_IGN);
  testing_support::Board board;  // a caller on COM1 in DOOR.SYS, the easy questions
  WriteFile(board.dir.path() + "/new.txt", "A question of the new set?\n* yes\nno\nmaybe\nnever\n");
  testing_support::Call call(board, testing_support::LineKind::kSocket);
  ASSERT_TRUE(call.door && call.caller);
  DoorProcess& door = *call.door;
  Caller& caller = *call.caller;
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing", 60) && caller.Send("\r"));
  ASSERT_TRUE(caller.WaitFor("To Return To", 60));
  ASSERT_EQ(Sysop({"build", "-o", board.dir.path() + "/LORVO.DAT", board.dir.path() + "/new.txt"}), 0);
  ASSERT_TRUE(caller.Send("1\r"));
  ASSERT_TRUE(caller.WaitFor("To Return To", 60));
  EXPECT_NE(caller.seen().find("What is the answer to question"), std::string::npos);
  EXPECT_EQ(caller.seen().find("A question of the new set?"), std::string::npos);
  ASSERT_TRUE(caller.Send("5\r") && caller.WaitFor("Press Enter To Exit", 60) && caller.Send("\r"));
  caller.ReadToEnd(20);
  ASSERT_TRUE(door.WaitExit(20));
  EXPECT_EQ(door.status(), 0);
  EXPECT_NE(ReadFile(board.dir.path() + "/LORVO.DAT").find("A question of the new set?"), std::string::npos);
}

// A nightly --pick leaves out the questions of the file it replaces while
// the pool has others.
TEST(SysopToolE2E, EachPickFromAPoolIsFresh) {
  TempDir dir;
  std::string pool;
  for (int n = 1; n <= 6; ++n) pool += "Question " + std::to_string(n) + "?\n* a\nb\nc\nd\n\n";
  WriteFile(dir.path() + "/pool.txt", pool);
  const std::string file = dir.path() + "/LORVO.DAT";
  auto questions = [&] {
    std::set<std::string> asked;
    for (const std::string& line : testing_support::TextLines(ReadFile(file)))
      if (line.rfind("Question ", 0) == 0) asked.insert(line);
    return asked;
  };
  ASSERT_EQ(Sysop({"build", "--pick", "3", "-o", file, dir.path() + "/pool.txt"}), 0);
  std::set<std::string> first = questions();
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(Sysop({"build", "--pick", "3", "-o", file, dir.path() + "/pool.txt"}), 0);
  std::set<std::string> second = questions();
  ASSERT_EQ(second.size(), 3u);
  for (const std::string& q : second) EXPECT_EQ(first.count(q), 0u) << q;
  EXPECT_EQ(Sysop({"check", file}), 0);
}

// A question file the tool makes gets the mode a shell's redirect would
// give it (so that doors running as another user can read it); one it
// replaces keeps its own.
TEST(SysopToolE2E, ABuiltQuestionFileHasTheModeARedirectWouldGive) {
  TempDir dir;
  WriteFile(dir.path() + "/q.txt", "Which?\n* one\ntwo\nthree\nfour\n");
  auto mode_of = [&](const std::string& name) {
    struct stat st {};
    stat((dir.path() + "/" + name).c_str(), &st);
    return st.st_mode & 07777;
  };
  const mode_t before = umask(0);
  for (mode_t mask : {022, 002, 077}) {
    SCOPED_TRACE(mask);
    umask(mask);
    const std::string name = "NEW" + std::to_string(mask) + ".DAT";
    ASSERT_EQ(Sysop({"build", "-o", dir.path() + "/" + name, dir.path() + "/q.txt"}), 0);
    EXPECT_EQ(mode_of(name), 0666u & ~mask);
  }
  umask(022);
  WriteFile(dir.path() + "/LORVO.DAT", "old");
  chmod((dir.path() + "/LORVO.DAT").c_str(), 0640);
  ASSERT_EQ(Sysop({"build", "-o", dir.path() + "/LORVO.DAT", dir.path() + "/q.txt"}), 0);
  EXPECT_EQ(mode_of("LORVO.DAT"), 0640u);
  umask(before);
}

TEST(SysopToolE2E, ExitStatusSaysWhetherTheFileIsSound) {
  TempDir dir;
  WriteFile(dir.path() + "/LORVO.DAT", ReadFile(testing_support::SourcePath("data/LORVO.DAT")));
  WriteFile(dir.path() + "/BAD.DAT", "1\r\nQuestion?\r\n");
  WriteFile(dir.path() + "/q.txt", "Which?\n* one\ntwo\nthree\nfour\n");
  EXPECT_EQ(Sysop({"--dir", dir.path(), "check"}), 0);
  EXPECT_EQ(Sysop({"check", dir.path() + "/BAD.DAT"}), 1);
  EXPECT_EQ(Sysop({"check", dir.path() + "/NONE.DAT"}), 1);
  EXPECT_EQ(Sysop({"build", "-o", dir.path() + "/NEW.DAT", dir.path() + "/q.txt"}), 0);
  EXPECT_EQ(Sysop({"check", dir.path() + "/NEW.DAT"}), 0);
  EXPECT_EQ(Sysop({"build", "-o", dir.path() + "/NEW.DAT", dir.path() + "/BAD.DAT"}), 1);
  EXPECT_NE(ReadFile(dir.path() + "/NEW.DAT").find("Which?"), std::string::npos);  // left as it was
  EXPECT_EQ(Sysop({"bulletin", "--pick", "3"}), 2);
  EXPECT_EQ(Sysop({"build", "--pick", "200", dir.path() + "/q.txt"}), 2);
  EXPECT_EQ(Sysop({"frobnicate"}), 2);
  EXPECT_EQ(Sysop({"--version"}), 0);
}

/// A pack of `count` questions of one category, half of them easy and half hard.
std::string Pack(const std::string& category, int count) {
  std::string pack = "@title " + category + "\n@category " + category + "\n";
  for (int n = 0; n < count; ++n) {
    if (n == 0 || n == count / 2) pack += std::string("\n@difficulty ") + (n == 0 ? "easy" : "hard") + "\n";
    pack += "\n" + category + " question " + std::to_string(n) + "?\n* yes\nno\n" + (n % 3 ? "maybe\nnever\n" : "");
  }
  return pack;
}

/// The questions of a built file, by text.
std::vector<std::string> Questions(const std::string& file) {
  std::vector<std::string> lines = testing_support::TextLines(ReadFile(file));
  std::vector<std::string> questions;
  for (size_t i = 1; i + 5 < lines.size(); i += 6) questions.push_back(lines[i]);
  return questions;
}

// Night after night the pick from three packs is balanced across them, and no
// question comes back before every one the filters allow has been picked.
TEST(SysopToolE2E, NightlyPicksAreBalancedAndFreshUntilThePoolIsSpent) {
  TempDir dir;
  const std::vector<std::pair<std::string, int>> packs = {{"Science", 30}, {"History", 30}, {"Music", 9}};
  std::vector<std::string> args = {"build", "--pick", "12", "-o", dir.path() + "/LORVO.DAT"};
  for (const auto& [name, count] : packs) {
    WriteFile(dir.path() + "/" + name + ".txt", Pack(name, count));
    args.push_back(dir.path() + "/" + name + ".txt");
  }
  std::set<std::string> cycle;
  int cycles = 0;
  for (int night = 0; night < 30; ++night) {
    SCOPED_TRACE(night);
    ASSERT_EQ(Sysop(args), 0);
    ASSERT_EQ(Sysop({"check", dir.path() + "/LORVO.DAT"}), 0);
    std::vector<std::string> picked = Questions(dir.path() + "/LORVO.DAT");
    ASSERT_EQ(picked.size(), 12u);
    std::map<std::string, int> per_pack;
    for (const std::string& q : picked) ++per_pack[q.substr(0, q.find(' '))];
    size_t fresh = 0;
    for (const std::string& q : picked) fresh += cycle.insert(q).second;
    if (fresh == picked.size() && cycle.size() < 69u) {
      // An even share each while the small pack lasts, then the two larger ones share the rest.
      EXPECT_LE(std::abs(per_pack["Science"] - per_pack["History"]), 1);
      EXPECT_LE(per_pack["Music"], 4);
      EXPECT_EQ(per_pack["Science"] + per_pack["History"] + per_pack["Music"], 12);
      continue;
    }
    // The night the pool is spent: its last fresh questions, and the cycle begins again with this set.
    EXPECT_EQ(cycle.size(), 69u);
    ++cycles;
    cycle = std::set<std::string>(picked.begin(), picked.end());
  }
  EXPECT_GE(cycles, 4);
  EXPECT_TRUE(testing_support::FileExistsOnHost(dir.path() + "/LORVO.DAT.history"));
}

TEST(SysopToolE2E, ThePicksFiltersChooseCategoriesAndDifficulties) {
  TempDir dir;
  WriteFile(dir.path() + "/science.txt", Pack("Science", 20));
  WriteFile(dir.path() + "/history.txt", Pack("History", 20));
  const std::string out = dir.path() + "/LORVO.DAT";
  ASSERT_EQ(Sysop({"build", "--pick", "8", "--category", "history", "--difficulty", "hard", "-o", out,
                   dir.path() + "/science.txt", dir.path() + "/history.txt"}),
            0);
  for (const std::string& q : Questions(out)) {
    EXPECT_EQ(q.rfind("History question ", 0), 0u) << q;
    EXPECT_GE(std::stoi(q.substr(17)), 10) << q;  // the second half of the pack is hard
  }
  // Balanced, each first night of a pool of 20 and 2 has one of the two; drawn
  // from the pool as a whole, one of the two comes only by chance.
  WriteFile(dir.path() + "/tiny.txt", Pack("Tiny", 2));
  std::map<bool, int> nights_with_tiny;
  for (bool balance : {true, false})
    for (int seed = 1; seed <= 10; ++seed) {
      const std::string night = dir.path() + "/N" + std::to_string(seed) + (balance ? "B" : "U") + ".DAT";
      std::vector<std::string> args = {"build", "--pick", "2", "--seed", std::to_string(seed), "-o", night,
                                       dir.path() + "/science.txt", dir.path() + "/tiny.txt"};
      if (!balance) args.push_back("--no-balance");
      ASSERT_EQ(Sysop(args), 0);
      bool tiny = false;
      for (const std::string& q : Questions(night)) tiny = tiny || q.rfind("Tiny", 0) == 0;
      nights_with_tiny[balance] += tiny;
    }
  EXPECT_EQ(nights_with_tiny[true], 10);
  EXPECT_LT(nights_with_tiny[false], 10);
  EXPECT_EQ(Sysop({"build", "--no-balance", "-o", out, dir.path() + "/science.txt"}), 2);
  const std::string before = ReadFile(out);
  EXPECT_EQ(Sysop({"build", "--pick", "8", "--category", "Sport", "-o", out, dir.path() + "/science.txt"}), 1);
  EXPECT_EQ(ReadFile(out), before);
  EXPECT_EQ(Sysop({"build", "--category", "Sport", "-o", out, dir.path() + "/science.txt"}), 2);
  EXPECT_EQ(Sysop({"build", "--pick", "8", "--difficulty", "tough", dir.path() + "/science.txt"}), 2);
}

// Picks run at once take the history's lock in turn: none loses another's picks.
TEST(SysopToolE2E, PicksRunAtOnceKeepEveryPickInTheHistory) {
  TempDir dir;
  WriteFile(dir.path() + "/pool.txt", Pack("General", 90));
  const std::string out = dir.path() + "/LORVO.DAT";
  std::vector<std::thread> runs;
  std::vector<int> status(8, -1);
  for (size_t k = 0; k < status.size(); ++k)
    runs.emplace_back([&, k] { status[k] = Sysop({"build", "--pick", "10", "-o", out, dir.path() + "/pool.txt"}); });
  for (std::thread& t : runs) t.join();
  for (int s : status) EXPECT_EQ(s, 0);
  const std::string history = ReadFile(out + ".history");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 1 + 80);  // its heading, and eight sets of ten, none twice
}

}  // namespace
