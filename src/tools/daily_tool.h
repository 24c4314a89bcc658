#pragma once
// The sysop's view of the daily challenge, the tool's `daily` command: the
// boards, the day's set, a player's entries removed (under the month files'
// locks), CSV. Its sub-commands are rows of the tool's table (sysop_commands.cpp).

#include "host/options.h"
#include "tools/command_table.h"

namespace tools {

/// The options of `daily` itself, which its sub-commands share: --zone.
extern const host::Option* const kDailyOptions[1];
/// Its sub-commands: boards, set, remove NAME, csv.
extern const Command kDailyCommands[4];

}  // namespace tools
