/*
 * Plays one league's part in a daily game, working from the league's folder on disk: it fetches
 * the day's set with its rules, adds changed scores to the board's own results, and turns the
 * stored standings into boards for the screen. Check, SetFor and Boards each build a fresh League,
 * so they see what the folder holds at that moment. SetFor leaves the reason for a missing set in
 * stand_in_, so StandInNotice has something to tell only after a SetFor that came back empty.
 * Scored keeps the last score it wrote in stored_ to tell a change from a repeat.
 */
#include "league/league_door.h"

#include "daily/month_file.h"
#include "league/league.h"
#include "league/own_results.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "pc/text.h"

namespace league {

namespace {

/// The league's boards list at most this many lines on a screen.
constexpr size_t kLinesShown = 10;

std::vector<daily::BoardLine> Lines(const std::vector<StandingLine>& standing) {
  std::vector<daily::BoardLine> lines;
  for (size_t i = 0; i < standing.size() && i < kLinesShown; ++i) {
    const StandingLine& l = standing[i];
    lines.push_back({l.player, l.score, l.days, l.place, l.board});
  }
  return lines;
}

}  // namespace

LeaguePartner::LeaguePartner(const pc::DosFiles& door_files, std::string league_name, pc::Clock& clock,
                             std::function<void(const std::string&)> report)
    : files_(door_files), name_(std::move(league_name)), clock_(clock), report_(std::move(report)) {}

std::string LeaguePartner::Check() {
  if (!IsLeagueName(name_)) return "a league's name is 1 to 16 letters, digits, - and _";
  League league(files_.file_system(), files_.current_directory(), name_, {});
  std::string fault;
  if (!league.ReadConfig(fault))
    return "no league " + name_ + " here (" + fault + "); make it with lorvo-sysop league init";
  return {};
}

daily::DailyQuestions LeaguePartner::SetFor(const daily::Day& day) {
  League league(files_.file_system(), files_.current_directory(), name_, {});
  std::string fault;
  std::optional<DaySet> set;
  // Membership is asked first and the set is read only for a playing board, so each failure leaves
  // its own notice. The assignment inside the second condition is what fills `set` for the lines
  // below.
  if (!league.Playing(fault))
    stand_in_ = "This Board Is Not Playing In The " + name_ + " League Now:";
  else if (!(set = league.ReadSet(NumberOf(day), fault)))
    stand_in_ = "Today's " + name_ + " League Set Has Not Come Yet:";
  if (!set) return {};
  daily::DailyQuestions today;
  today.questions = std::move(set->questions);
  today.source = "league " + name_;
  const LeagueRules& r = set->rules;
  today.scoring =
      daily::ScoringRules{static_cast<int>(r.seconds), r.speed_bonus, r.streak_bonus, static_cast<int>(r.streak_cap)};
  return today;
}

std::vector<std::string> LeaguePartner::StandInNotice() {
  return {stand_in_, "You Play This Board's Own Set, And Your Score Stays Out Of The League."};
}

// The seconds are not compared, so a call that differs only in time writes nothing. Neither caller
// nor day is remembered with stored_, so one partner object fits one caller's game of one day.
void LeaguePartner::Scored(const std::string& caller, const daily::Day& day, const daily::PartnerScore& score) {
  // Only a change is a new record: an answer that scored nothing adds none.
  if (stored_ && stored_->score == score.score && stored_->right == score.right && stored_->finished == score.finished)
    return;
  Result r;
  r.day = NumberOf(day);
  r.player = daily::PlayerKey(caller);
  r.score = static_cast<uint32_t>(score.score);
  r.right = static_cast<uint32_t>(score.right);
  r.seconds = static_cast<uint32_t>(score.seconds);
  r.finished = score.finished;
  r.at = clock_.RealSeconds();
  pc::DosFiles folder(files_.file_system(), LeagueFolder(files_.current_directory(), name_));
  int error = AddOwnResult(folder, r);
  if (error != pc::doserr::kNone) {
    report_("Could not write ( league/" + name_ + "/" + kOwnResultsFile + " ): " + pc::WriteFailureText(error) + "!");
    return;
  }
  // Reached only after a successful write: a score that could not be written still counts as a
  // change at the next call and is tried again.
  stored_ = score;
}

std::vector<daily::PartnerBoard> LeaguePartner::Boards(const daily::Day& day) {
  League league(files_.file_system(), files_.current_directory(), name_, {});
  std::string fault;
  std::optional<Standings> s = league.ReadStandings(fault);
  const std::string title = name_ + " LEAGUE";
  if (!s) return {{title + ": NO STANDINGS HAVE COME YET", {}, false}};
  // The standings may be of another day than the one asked for; the title then names their day.
  // Cutting a date such as 2027-01-14 to seven characters leaves the month, 2027-01.
  const bool today = s->day == NumberOf(day);
  return {
      {title + (today ? ": TODAY'S TOP 10" : ": TOP 10 OF " + DayText(s->day)), Lines(s->today), false},
      {title + ": THIS MONTH'S TOP 10 (" + DayText(s->day).substr(0, 7) + ")", Lines(s->month), true},
  };
}

}  // namespace league
