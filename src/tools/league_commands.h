#pragma once
// lorvo-sysop league ...: the league's sub-commands on top of league::League,
// rows of the tool's table (sysop_commands.cpp), and its standings as pages
// (board_page.h).

#include <string>

#include "host/options.h"
#include "league/bodies.h"
#include "tools/board_page.h"
#include "tools/command_table.h"

namespace tools {

/// The standings as a page: today's, the month's and the season's, each
/// player with his board's tag.
Page StandingsPage(const std::string& league_name, const league::Standings& standings);

/// The options of `league` itself, which its sub-commands share: --zone, --log.
extern const host::Option* const kLeagueOptions[2];
/// Its sub-commands: init, join, peer, admit, remove, season, toss, resend, show, standings.
extern const Command kLeagueCommands[10];

}  // namespace tools
