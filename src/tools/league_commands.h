#pragma once
// lorvo-sysop league ...: the league's sub-commands on top of league::League,
// and its standings as pages (board_page.h).

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "league/bodies.h"
#include "tools/board_page.h"

namespace tools {

/// The standings as a page: today's, the month's and the season's, each
/// player with his board's tag.
Page StandingsPage(const std::string& league_name, const league::Standings& standings);

/// What a league sub-command is given, whichever way its command line was read.
struct LeagueCall {
  std::string door_dir = ".";
  std::string league;              ///< the league's name (the first word)
  std::vector<std::string> words;  ///< the words after it
  std::string tag, board, key, coordinator_key, outbox, inbox, output;
  std::string season_name, from, to;
  std::string zone;  ///< the door's --daily-zone, for which day is today (else the local date)
  bool coordinator = false;
  int questions = 0;  ///< init --coordinator: the questions of a day's set (0: 10)
  PageForm form = PageForm::kText;
  bool utf8 = true;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  /// The sysop's messages (refused files and the like).
  std::function<void(const std::string&)> log;
  /// The moment the command runs at; the host's clock when not set.
  std::optional<int64_t> unix_time;
};

/// The sub-commands, each 0 on success; 1 for a fault told on `err`, 2 for a
/// command line it cannot use.
int LeagueInit(const LeagueCall& call);
int LeagueJoin(const LeagueCall& call);
int LeaguePeer(const LeagueCall& call);
int LeagueAdmit(const LeagueCall& call);
int LeagueRemove(const LeagueCall& call);
int LeagueSeason(const LeagueCall& call);
int LeagueToss(const LeagueCall& call);
int LeagueResend(const LeagueCall& call);
int LeagueShow(const LeagueCall& call);
int LeagueStandings(const LeagueCall& call);

}  // namespace tools
