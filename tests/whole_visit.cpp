#include "whole_visit.h"

#include "daily/daily_game.h"
#include "daily/month_file.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "game/trivia.h"
#include "game_support.h"

namespace whole_visit {

namespace {

constexpr const char* kChoicePrompt = "To Return To TEST BBS: ";
constexpr const char* kDailyChoice = "Your Choice: ";

daily::DailySettings DailyFive() {
  daily::DailySettings s;
  // Must equal the number of replies each DailyVisit entry in kVisits gives.
  s.questions = 5;
  s.key = "test key";
  s.zone = "UTC";
  s.new_records = 64;
  return s;
}

/// The daily challenge's five questions, each answered with a reply ("" lets
/// the count run out), then its three boards.
VisitScript DailyVisit(const char* name, const char* test_name, const char* graphics,
                       const std::vector<std::string>& replies) {
  VisitScript script{name, test_name, graphics, 60, false, {}, true};
  script.steps = {{"Press Enter To Go On!", "\r"}, {"Press Enter To Start Today's Challenge!", "\r"}};
  for (size_t i = 0; i < replies.size(); ++i) {
    // An empty reply waits for the time-up text and types nothing. The pair types are spelled out
    // because a braced list can't be an operand of ?:.
    script.steps.push_back(replies[i].empty() ? std::pair<std::string, std::string>{"Sorry, Your Time Is Up!", ""}
                                              : std::pair<std::string, std::string>{kDailyChoice, replies[i] + "\r"});
    // With five replies, i = 0 to 3 wait for the next question and i = 4 for the boards.
    script.steps.push_back(
        {i + 1 < replies.size() ? "Press Enter For The Next Question!" : "Press Enter To See Today's Boards!", "\r"});
  }
  for (const char* prompt :
       {"Press Enter To See More!", "Press Enter To See More!", "Press Enter To Exit Lorvo Trivia!"})
    script.steps.push_back({prompt, "\r"});
  return script;
}

}  // namespace

// The byte test builds a fixture's path from the first string, so renaming an entry means renaming
// its .bytes file. The second must be unique and hold only letters, digits or underscores, as
// GoogleTest demands of parameter names.
const std::vector<VisitScript> kVisits = {
    {"ansi-new-player",
     "AnsiNewPlayer",
     "GR",
     60,
     false,
     {{"Press Enter To Start Playing Lorvo Trivia!", "\r"},
      {kChoicePrompt, "2\r"},
      {kChoicePrompt, "1\r"},
      {"Press Enter To Continue Playing Lorvo Trivia!", "\r"},
      {kChoicePrompt, "5\r"},
      {"Press Enter To Exit Lorvo Trivia!", "\r"}}},
    {"plain-returning-out-of-time",
     "PlainReturningOutOfTime",
     "NG",
     7,
     true,
     {{"Press Enter To Start Playing Lorvo Trivia!", "\r"}, {"You have 5 minutes remaining.", "\r"}}},
    DailyVisit("daily-ansi", "DailyAnsi", "GR", {"2", "1", "", "2", "2"}),
    DailyVisit("daily-plain", "DailyPlain", "NG", {"2", "3", "2", "2", "4"}),
};

Played PlayVisit(const VisitScript& script, const Extras& extras) {
  testing_support::TestBbs bbs;
  bbs.WriteConfig();
  bbs.WriteRemoteDoorSys("JANE CALLER", 1, 38400, script.graphics, script.minutes);
  bbs.Write("LORVO.DAT", game_test::QuestionFileText(1, script.daily ? 30 : 3));
  if (script.returning) {
    // The date and the score of 30 agree with the caller's bulletin record below.
    bbs.Write("JANER.DAT", game::PlayerRecordBytes("JANE CALLER") + game::PlayerRecordBytes("11-01-2026") +
                               game::PlayerRecordBytes(" 30"));
    bbs.Write("Lorvo.Win", game::BulletinRecordBytes({"MARY ANN PIKE", 520, "11-01-2026"}) +
                               game::BulletinRecordBytes({"JANE CALLER", 30, "11-01-2026"}));
  }
  // Runs after the stock files are written, so a hook can replace them.
  if (extras.files) extras.files(bbs);
  host::LinePeer& caller = bbs.AttachCaller(1);
  for (const auto& [text, keys] : script.steps) caller.WhenReceived(text, keys);
  bbs.JumpToEvents();
  Played played;
  played.status = bbs.RunDoor([&](door::Door& d) {
    if (extras.door) extras.door(d);
    if (script.daily) daily::DailyGame(d, DailyFive()).Run();
    game::Trivia trivia(d);
    trivia.RunTrivia();
  });
  played.pending = caller.PendingSteps();
  played.received = caller.received();
  played.faults = bbs.door().faults();
  played.screen = bbs.screen().Dump();
  // The same four names are read whichever visit ran.
  for (const std::string& name :
       {std::string("JANER.DAT"), std::string("Lorvo.Win"), std::string("DOOR.SYS"), daily::MonthFileName({2026, 11})})
    played.files[name] = bbs.Read(name);
  return played;
}

}  // namespace whole_visit
