#pragma once
// The daily door's side of a league (lorvo --daily --league NAME): the day's
// set as it came from the coordinator, with the league's rules; each score
// of a league game added to the board's own league results (played.dat),
// which the toss sends; and the league's standings at the close. A day whose
// set has not come (or a board that is not, or no longer, a member) plays the
// board's own set, told so, and its scores stay out of the league.

#include <functional>
#include <optional>
#include <string>

#include "daily/daily_game.h"
#include "pc/option.h"

namespace pc {
class Clock;
class DosFiles;
}  // namespace pc

namespace league {

/// The door's setting for a league, in the host settings' form (pc/option.h).
inline constexpr pc::HostSetting kLeagueSetting{
    {"league", 0, "NAME", "with --daily: the league's set of the day, its scores sent to the league"},
    "LORVO_LEAGUE",
    "a league's name, its folder league/NAME made by lorvo-sysop league init",
    "the board's own daily set"};

class LeaguePartner : public daily::DailyPartner {
 public:
  /// `door_files` are the door's own (its directory holds league/NAME);
  /// `report` takes the faults the sysop must hear of.
  LeaguePartner(const pc::DosFiles& door_files, std::string league_name, pc::Clock& clock,
                std::function<void(const std::string&)> report);

  /// The fault that keeps the league from being played here at all (no such
  /// league folder), or empty.
  std::string Check();

  daily::DailyQuestions SetFor(const daily::Day& day) override;
  std::vector<std::string> StandInNotice() override;
  void Scored(const std::string& caller, const daily::Day& day, const daily::PartnerScore& score) override;
  std::vector<daily::PartnerBoard> Boards(const daily::Day& day) override;

 private:
  const pc::DosFiles& files_;
  std::string name_;
  pc::Clock& clock_;
  std::function<void(const std::string&)> report_;
  std::string stand_in_;  ///< why the board's own set stands in
  std::optional<daily::PartnerScore> stored_;
};

}  // namespace league
