#pragma once
// A board's own settings for a league (league.cfg) and what its toss keeps
// between runs (state), both text files of tab-separated lines (fields.h)
// in the league's folder, written whole through a new file renamed over the
// old. Paths in them come from the sysop's own command line, never from the
// mail.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "league/bodies.h"

namespace league {

inline constexpr const char* kConfigFile = "league.cfg";
inline constexpr const char* kStateFile = "state";

/// A board this one exchanges files with, and the mailer's boxes for it.
struct Peer {
  std::string tag;
  std::string outbox;  ///< the mailer's outbound box for that board
  std::string inbox;   ///< where the mailer puts what comes from it
};

/// The board's settings for the league.
struct LeagueConfig {
  std::string league;
  std::string tag;  ///< this board's
  std::string board_name;
  bool coordinator = false;
  /// A member's: the coordinator's tag and its public key, pinned at join.
  std::string coordinator_tag;
  std::string coordinator_key;
  /// The boards whose boxes are set: the coordinator (a member's one peer), or the members.
  std::vector<Peer> peers;
  /// The coordinator's: the questions of a day's set, how many days ahead
  /// sets are sent, the rules of play, and the season.
  uint32_t questions = 10;
  uint32_t days_ahead = 3;
  LeagueRules rules;
  Season season;

  Peer* FindPeer(const std::string& tag);
};

std::string ConfigText(const LeagueConfig& config);
std::optional<LeagueConfig> ReadConfigText(std::string_view text, std::string& fault);

/// What the toss keeps between runs.
struct TossState {
  uint64_t next_seq = 1;  ///< the sequence number the next file sent gets
  uint64_t own_sent = 0;  ///< the board's own result records sent (or merged) so far
  std::string standings;  ///< the coordinator's: ShortHash of the standings body sent last
  /// The coordinator's: for each member, the last day whose set it was sent.
  std::vector<std::pair<std::string, DayNumber>> sets_sent;

  std::optional<DayNumber> SetsSentTo(const std::string& tag) const;
  void SetSetsSent(const std::string& tag, DayNumber day);
};

std::string StateText(const TossState& state);
std::optional<TossState> ReadStateText(std::string_view text, std::string& fault);

}  // namespace league
