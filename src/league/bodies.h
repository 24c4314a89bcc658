#pragma once
// The bodies of the league's files, one kind each: what they hold, how they
// are written, and the strict reading back that refuses anything else. A
// body is lines of tab-separated fields (fields.h); the first field of each
// line says what the line is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/scoring.h"
#include "game/question_file.h"
#include "league/names.h"

namespace league {

/// The most questions a day's set holds: the daily challenge's most.
inline constexpr size_t kMostSetQuestions = daily::kMostQuestions;
/// The most a day's score may be, and the most a line of the standings adds up.
inline constexpr uint32_t kMostDayScore = 100000;
inline constexpr uint32_t kMostTotal = 100000000;
/// The most lines each part of the standings lists.
inline constexpr size_t kMostStandingLines = 100;
/// The most members a league has.
inline constexpr size_t kMostMembers = 500;

/// A board asks to join: its name and its public key (the file is signed with it).
struct JoinRequest {
  std::string board_name;
  std::string public_key;  ///< 32 bytes
};
std::string JoinBody(const JoinRequest& join);
std::optional<JoinRequest> ReadJoinBody(std::string_view body, std::string& fault);

/// A board of the league as the coordinator lists it.
struct Member {
  std::string tag;
  std::string public_key;  ///< 32 bytes
  bool active = true;      ///< false once removed
  int64_t since = 0;       ///< when it was admitted, or removed
  std::string board_name;
};

/// The coordinator's member list.
struct MemberList {
  std::string coordinator;      ///< its tag
  std::string coordinator_key;  ///< 32 bytes
  std::vector<Member> members;  ///< by tag
  /// The member of that tag, or null.
  const Member* Find(std::string_view tag) const;
};
std::string MembersBody(const MemberList& list);
std::optional<MemberList> ReadMembersBody(std::string_view body, std::string& fault);

/// How a league's games are scored, the same on every board.
struct LeagueRules {
  uint32_t seconds = 20;  ///< for each answer
  bool speed_bonus = true;
  bool streak_bonus = false;
  uint32_t streak_cap = 5;
  friend bool operator==(const LeagueRules&, const LeagueRules&) = default;
};

/// A day's questions.
struct DaySet {
  LeagueRules rules;
  std::vector<game::QuestionRecord> questions;
};
std::string SetBody(const DaySet& set);
std::optional<DaySet> ReadSetBody(std::string_view body, std::string& fault);

/// One player's league game of a day on a board.
struct Result {
  DayNumber day = 0;
  std::string board;   ///< the tag (the sender's, in a result file)
  std::string player;  ///< as the boards tell players apart
  uint32_t score = 0;
  uint32_t right = 0;     ///< right answers
  uint32_t seconds = 0;   ///< the time the answers took
  bool finished = false;  ///< played to the end (else: the score so far)
  uint64_t rev = 0;       ///< the board's own count of its result records: the newer, the larger
  int64_t at = 0;         ///< when the record was made, Unix time
  friend bool operator==(const Result&, const Result&) = default;
};
/// Result records as lines: with their board tag (the coordinator's store), or
/// without (a result file's body, whose board is its sender).
std::string ResultLines(const std::vector<Result>& results, bool with_board);
/// The records back; `from` is the board of lines without one.
std::optional<std::vector<Result>> ReadResultLines(std::string_view body, bool with_board, const std::string& from,
                                                   std::string& fault);

/// The season the standings add up.
struct Season {
  std::string name = "1";
  DayNumber first = 0;
  std::optional<DayNumber> last;  ///< none: open
  friend bool operator==(const Season&, const Season&) = default;
};

/// A line of the standings.
struct StandingLine {
  size_t place = 0;  ///< from 1; equal totals share a place
  std::string board;
  std::string player;
  uint32_t score = 0;  ///< the day's score, or the total
  uint32_t right = 0;
  uint32_t days = 0;  ///< days played
  friend bool operator==(const StandingLine&, const StandingLine&) = default;
};

/// The standings as of a day: that day's, its month's and the season's.
struct Standings {
  DayNumber day = 0;
  Season season;
  std::vector<StandingLine> today, month, season_lines;
  friend bool operator==(const Standings&, const Standings&) = default;
};
std::string StandingsBody(const Standings& standings);
std::optional<Standings> ReadStandingsBody(std::string_view body, DayNumber day, std::string& fault);

}  // namespace league
