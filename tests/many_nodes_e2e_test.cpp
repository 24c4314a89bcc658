// Fifty nodes of one board running the built door at once in one directory,
// each with a caller on its own line, five callers to a name: every visit
// completes, and the player files and the bulletin hold every score once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "built_door.h"
#include "door/number_text.h"
#include "game/bulletin.h"
#include "game/player_file.h"

namespace {

using testing_support::Caller;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::NowSeconds;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TextLines;
using testing_support::WriteFile;

constexpr int kNodes = 50;
constexpr int kNames = 10;

std::string NodeName(int node) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "NODE%02d", node);
  return buf;
}

std::string CallerName(int node) { return "CALLER NUMBER " + std::to_string(node % kNames); }

/// Right answers node `node`'s caller gives before he quits.
int RightAnswers(int node) { return node % 3 + 1; }

/// One node: its configuration file names its own DOOR.SYS in a folder of its own.
void SetUpNode(const TempDir& dir, int node) {
  testing_support::SetUpNode(dir.path(), NodeName(node), {.node = node, .caller = CallerName(node)});
}

/// What one node's caller does, on a thread of his own.
struct Visit {
  void Play() {
    ok = caller->WaitFor("Press Enter To Start Playing", 60) && caller->Send("\r");
    for (int i = 0; ok && i < RightAnswers(node); ++i)
      ok = caller->WaitFor("To Return To TEST BBS: ", 30) && caller->Send("1\r");
    ok = ok && caller->WaitFor("To Return To TEST BBS: ", 30) && caller->Send("5\r");
    ok = ok && caller->WaitFor("Press Enter To Exit", 60) && caller->Send("\r");
    ok = ok && caller->WaitFor("RETURNING TO TEST BBS", 30);
    caller->ReadToEnd(10);
  }
  int node = 0;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<Caller> caller;
  bool ok = false;
};

TEST(ManyNodes, FiftyDoorsAtOnceKeepEveryScore) {
  std::signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  WriteFile(dir.path() + "/LORVO.DAT", testing_support::EasyQuestions());
  std::vector<Visit> visits(kNodes);
  for (int node = 1; node <= kNodes; ++node) {
    SetUpNode(dir, node);
    Visit& visit = visits[static_cast<size_t>(node - 1)];
    visit.node = node;
    DoorOptions options;
    options.args = {NodeName(node) + ".CFG", "--log", dir.path() + "/" + NodeName(node) + ".LOG"};
    testing_support::Call call(dir.path(), options);
    ASSERT_TRUE(call.door && call.caller);
    visit.door = std::move(call.door);
    visit.caller = std::move(call.caller);
  }
  double start = NowSeconds();
  std::vector<std::thread> threads;
  for (Visit& visit : visits) threads.emplace_back([&visit] { visit.Play(); });
  for (std::thread& t : threads) t.join();
  std::map<std::string, double> expected;
  for (Visit& visit : visits) {
    SCOPED_TRACE(NodeName(visit.node));
    EXPECT_TRUE(visit.ok) << visit.caller->seen().substr(visit.caller->seen().size() > 400 ? visit.caller->seen().size() - 400 : 0);
    ASSERT_TRUE(visit.door->WaitExit(10));
    EXPECT_EQ(visit.door->status(), 0) << visit.door->Stderr();
    // With the caller on stdio nothing goes to stderr; no fault to report:
    // the log has only the line on how the call ended.
    EXPECT_EQ(visit.door->Stderr(), "");
    std::string log = ReadFile(dir.path() + "/" + NodeName(visit.node) + ".LOG");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    const std::string end = "node " + std::to_string(visit.node) + ": " + CallerName(visit.node) + ", ";
    EXPECT_NE(log.find(end), std::string::npos) << log;
    EXPECT_NE(log.find(" minutes left: left\n"), std::string::npos) << log;
    expected[CallerName(visit.node)] += 10 * RightAnswers(visit.node);
    std::vector<std::string> drop = TextLines(ReadFile(dir.path() + "/" + NodeName(visit.node) + "/DOOR.SYS"));
    ASSERT_EQ(drop.size(), 30u);
    EXPECT_EQ(drop[9], CallerName(visit.node));
    EXPECT_NE(drop[17], "9999");
  }
  std::printf("[ measure  ] %d visits at once, on the fast clock: %.1f s\n", kNodes, NowSeconds() - start);

  // One bulletin record per caller, with all his visits' points.
  std::string bulletin = ReadFile(dir.path() + "/Lorvo.Win");
  ASSERT_EQ(bulletin.size(), kNames * game::kBulletinRecordLength);
  std::map<std::string, double> listed;
  for (size_t at = 0; at < bulletin.size(); at += game::kBulletinRecordLength) {
    game::BulletinRecord r = game::ParseBulletinRecord(bulletin.substr(at, game::kBulletinRecordLength));
    std::string name = r.name.substr(0, r.name.find_last_not_of(' ') + 1);
    EXPECT_EQ(listed.count(name), 0u) << name << " has two records";
    listed[name] = r.score;
  }
  EXPECT_EQ(listed, expected);

  // Each player file: the name, today, and the same total, whole records only.
  for (const auto& [name, total] : expected) {
    SCOPED_TRACE(name);
    std::string bytes = ReadFile(dir.path() + "/" + game::PlayerFileName(name));
    ASSERT_EQ(bytes.size(), 3 * game::kPlayerRecordLength);
    EXPECT_EQ(game::PlayerRecordText(bytes.substr(0, 128)), name);
    EXPECT_EQ(testing_support::MaskRecentDates(game::PlayerRecordText(bytes.substr(128, 128))),
              testing_support::MaskRecentDates(testing_support::Today()));
    EXPECT_EQ(game::PlayerRecordText(bytes.substr(256, 128)), door::NumberText(static_cast<float>(total)));
  }
}

}  // namespace
