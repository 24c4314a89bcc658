#pragma once
// The coordinator's merge of the boards' results, and the standings made
// from them.
//
// The rule that makes merging safe to repeat: for each board, player and day
// one record stands, and of two records the one with the larger revision
// wins. A board numbers its result records itself, one count that only grows
// (a record made later always has a larger number), so a record received
// twice, or after a newer one, changes nothing. Two records with the same
// revision are the same record; should they differ all the same, the larger
// by a fixed order of their fields wins, so the outcome never depends on the
// order the mail came in.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "league/bodies.h"

namespace league {

/// True when `a` is to replace `b` (both of one board, player and day).
bool Supersedes(const Result& a, const Result& b);

/// The merged results: one record per board, player and day.
class ResultTable {
 public:
  /// Takes the record when it is new or supersedes the one kept; true when the table changed.
  bool Merge(const Result& result);
  /// Every record, by day, board and player.
  std::vector<Result> All() const;
  size_t size() const { return records_.size(); }

 private:
  std::map<std::tuple<DayNumber, std::string, std::string>, Result> records_;
};

/// The standings as of `today`: the day's games, the month's totals (from its
/// first day to `today`) and the season's (from its first day to `today` or
/// its last, whichever comes first). Boards in `left_out` (removed members)
/// are not listed. Higher scores first; equal scores by more right answers,
/// fewer days (the month and the season), then board and player, so every
/// board that makes them from the same records lists them alike. Equal
/// scores share a place.
Standings MakeStandings(const std::vector<Result>& results, DayNumber today, const Season& season,
                        const std::set<std::string>& left_out);

}  // namespace league
