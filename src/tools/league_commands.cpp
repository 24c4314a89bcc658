#include "tools/league_commands.h"

#include <ctime>
#include <ostream>

#include "daily/day.h"
#include "league/league.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "pc/file_system.h"

namespace tools {

namespace {

std::vector<std::vector<std::string>> Rows(const std::vector<league::StandingLine>& lines, bool with_right) {
  std::vector<std::vector<std::string>> rows;
  for (const league::StandingLine& l : lines)
    rows.push_back({std::to_string(l.place), l.player, l.board, std::to_string(l.score),
                    std::to_string(with_right ? l.right : l.days)});
  return rows;
}

std::vector<PageColumn> Columns(bool with_right) {
  return {{"#", "place", true},
          {"Player", "player", false},
          {"Board", "board", false},
          {"Score", "score", true},
          with_right ? PageColumn{"Right", "right", true} : PageColumn{"Days", "days", true}};
}

const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};

std::string MonthTitle(league::DayNumber day) {
  std::string text = league::DayText(day);
  return std::string(kMonths[std::stoi(text.substr(5, 2)) - 1]) + " " + text.substr(0, 4);
}

/// The moment the command runs at: the real time and the board's own date.
league::Moment MomentOf(const LeagueCall& call) {
  pc::HostClock clock;
  int64_t now = call.unix_time ? *call.unix_time : clock.RealSeconds();
  return {now, league::NumberOf(call.zone.empty() ? daily::Today(clock, "") : daily::DayInZone(now, call.zone))};
}

struct Running {
  explicit Running(const LeagueCall& call)
      : league(files, call.door_dir, call.league,
               {[&call](const std::string& line) { *call.out << line << "\n"; }, call.log}) {}
  pc::HostFileSystem files;
  league::League league;
};

int Refuse(const LeagueCall& call, const std::string& why) {
  *call.err << "lorvo-sysop: league: " << why << "\n";
  return 2;
}

}  // namespace

Page StandingsPage(const std::string& league_name, const league::Standings& s) {
  Page page;
  page.title = league_name + " league standings";
  page.subtitle = "As of " + league::DayText(s.day) + ". Season " + s.season.name + " from " +
                  league::DayText(s.season.first) + (s.season.last ? " to " + league::DayText(*s.season.last) : "") +
                  ".";
  page.facts = {{"league", league_name}, {"day", league::DayText(s.day)}, {"season", s.season.name}};
  page.tables = {
      {"Today, " + league::DayText(s.day), Columns(true), Rows(s.today, true), "Nobody has played today yet.", "today"},
      {MonthTitle(s.day), Columns(false), Rows(s.month, false), "Nobody has played this month yet.", "month"},
      {"Season " + s.season.name, Columns(false), Rows(s.season_lines, false), "Nobody has played this season yet.",
       "season"},
  };
  return page;
}

int LeagueInit(const LeagueCall& call) {
  if (call.tag.empty()) return Refuse(call, "init wants this board's --tag");
  Running r(call);
  if (call.questions && !call.coordinator)
    return Refuse(call, "--questions is the coordinator's, for the league's sets");
  return r.league.Init(call.tag, call.board.empty() ? call.tag : call.board, call.coordinator, MomentOf(call),
                       call.questions);
}

int LeagueJoin(const LeagueCall& call) {
  if (call.words.size() != 1 || call.coordinator_key.empty() || call.outbox.empty() || call.inbox.empty())
    return Refuse(call, "join wants the coordinator's TAG, its --coordinator-key, --outbox and --inbox");
  Running r(call);
  return r.league.Join(call.words[0], call.coordinator_key, call.outbox, call.inbox, MomentOf(call));
}

int LeaguePeer(const LeagueCall& call) {
  if (call.words.size() != 1 || call.outbox.empty() || call.inbox.empty())
    return Refuse(call, "peer wants the board's TAG, --outbox and --inbox");
  Running r(call);
  return r.league.SetPeer({call.words[0], call.outbox, call.inbox});
}

int LeagueAdmit(const LeagueCall& call) {
  if (call.words.size() != 1 || call.key.empty()) return Refuse(call, "admit wants the board's TAG and its --key");
  Running r(call);
  return r.league.Admit(call.words[0], call.key, MomentOf(call));
}

int LeagueRemove(const LeagueCall& call) {
  if (call.words.size() != 1) return Refuse(call, "remove wants the member's TAG");
  Running r(call);
  return r.league.Remove(call.words[0], MomentOf(call));
}

int LeagueSeason(const LeagueCall& call) {
  Running r(call);
  if (call.season_name.empty() && call.from.empty() && call.to.empty()) {
    std::string fault;
    std::optional<league::LeagueConfig> config = r.league.ReadConfig(fault);
    if (!config) return *call.err << "lorvo-sysop: league " << call.league << ": " << fault << "\n", 1;
    *call.out << "Season " << config->season.name << " from " << league::DayText(config->season.first)
              << (config->season.last ? " to " + league::DayText(*config->season.last) : ", open") << "\n";
    return 0;
  }
  league::Season season;
  season.name = call.season_name.empty() ? "1" : call.season_name;
  std::optional<league::DayNumber> first = league::ParseDay(call.from.empty() ? "-" : call.from);
  if (!first) return Refuse(call, "season wants --from YYYY-MM-DD (and --to YYYY-MM-DD for its end)");
  season.first = *first;
  if (!call.to.empty()) {
    season.last = league::ParseDay(call.to);
    if (!season.last || *season.last < season.first) return Refuse(call, "--to wants a day after --from, YYYY-MM-DD");
  }
  if (season.name.size() > 30 || season.name.find_first_of("\t\n\r") != std::string::npos)
    return Refuse(call, "a season's name is at most 30 characters");
  return r.league.SetSeason(season);
}

int LeagueToss(const LeagueCall& call) {
  Running r(call);
  return r.league.Toss(MomentOf(call));
}

int LeagueResend(const LeagueCall& call) {
  Running r(call);
  return r.league.Resend(call.words.empty() ? std::string() : call.words[0], MomentOf(call));
}

int LeagueShow(const LeagueCall& call) {
  Running r(call);
  return r.league.Show(MomentOf(call));
}

int LeagueStandings(const LeagueCall& call) {
  Running r(call);
  std::string fault;
  std::optional<league::Standings> standings = r.league.ReadStandings(fault);
  if (!standings) {
    *call.err << "lorvo-sysop: league " << call.league << ": no standings yet (" << fault << ")\n";
    return 1;
  }
  return WritePage(RenderPage(StandingsPage(call.league, *standings), call.form, call.utf8), call.output, *call.out,
                   *call.err);
}

}  // namespace tools
