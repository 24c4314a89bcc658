/*
 * Keeps the standing record for each board, player and day, and builds ranked lists from such
 * records. ResultTable::Merge settles which record stands, All hands them out, and MakeStandings
 * runs Ranked over them three times with a different test of the day. Ranked trusts its input to
 * hold one record per player and day, since it adds up whatever it is given.
 */
#include "league/results.h"

#include <algorithm>

namespace league {

namespace {

/// A player's sum over some days.
struct Sum {
  std::string board, player;
  uint64_t score = 0, right = 0;
  uint32_t days = 0;
};

// Board and player together are unique among the sums, so no two compare equal and the sorted
// order is fully determined.
bool Ahead(const Sum& a, const Sum& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.right != b.right) return a.right > b.right;
  if (a.days != b.days) return a.days < b.days;
  if (a.board != b.board) return a.board < b.board;
  return a.player < b.player;
}

uint32_t Capped(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, kMostTotal)); }

/// The sums of the records whose day `counts`, ranked, at most kMostStandingLines.
template <typename Counts>
std::vector<StandingLine> Ranked(const std::vector<Result>& results, const std::set<std::string>& left_out,
                                 Counts counts) {
  std::map<std::pair<std::string, std::string>, Sum> sums;
  for (const Result& r : results) {
    if (!counts(r.day) || left_out.count(r.board)) continue;
    Sum& sum = sums[{r.board, r.player}];
    sum.board = r.board;
    sum.player = r.player;
    sum.score += r.score;
    sum.right += r.right;
    // Counts records, which equals days only while each player has one record a day.
    ++sum.days;
  }
  std::vector<Sum> order;
  for (auto& [key, sum] : sums) order.push_back(std::move(sum));
  std::sort(order.begin(), order.end(), Ahead);
  std::vector<StandingLine> lines;
  for (size_t i = 0; i < order.size() && i < kMostStandingLines; ++i) {
    const Sum& s = order[i];
    // Scores 90, 90 and 40 get places 1, 1 and 3. The comparison uses the full sums; capping
    // touches only the numbers shown.
    size_t place = i > 0 && order[i - 1].score == s.score ? lines.back().place : i + 1;
    lines.push_back({place, s.board, s.player, Capped(s.score), Capped(s.right), s.days});
  }
  return lines;
}

// The revision comes first and decides; the other fields matter only when revisions are equal. The
// tuple holds references, so `r` must outlive it.
auto Fields(const Result& r) { return std::tie(r.rev, r.finished, r.score, r.right, r.seconds, r.at); }

}  // namespace

bool Supersedes(const Result& a, const Result& b) { return Fields(a) > Fields(b); }

bool ResultTable::Merge(const Result& result) {
  auto [place, added] = records_.try_emplace({result.day, result.board, result.player}, result);
  if (added) return true;
  if (!Supersedes(result, place->second)) return false;
  place->second = result;
  return true;
}

std::vector<Result> ResultTable::All() const {
  std::vector<Result> all;
  all.reserve(records_.size());
  for (const auto& [key, result] : records_) all.push_back(result);
  return all;
}

Standings MakeStandings(const std::vector<Result>& results, DayNumber today, const Season& season,
                        const std::set<std::string>& left_out) {
  Standings s;
  s.day = today;
  s.season = season;
  const DayNumber month = MonthStart(today);
  // A season without a last day runs to today.
  const DayNumber season_end = season.last ? std::min(*season.last, today) : today;
  s.today = Ranked(results, left_out, [&](DayNumber d) { return d == today; });
  s.month = Ranked(results, left_out, [&](DayNumber d) { return d >= month && d <= today; });
  s.season_lines = Ranked(results, left_out, [&](DayNumber d) { return d >= season.first && d <= season_end; });
  return s;
}

}  // namespace league
