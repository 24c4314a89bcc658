#pragma once
// Whole visits of a caller on COM1, scripted by what he receives, for the
// tests that look at everything the line carried: the same visits with and
// without a sysop's screens, words or the screen-reader mode.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace whole_visit {

/// A caller's visit: who he is, what the door's folder holds, what he types.
struct VisitScript {
  const char* name;       ///< its fixture's name
  const char* test_name;  ///< its name among the tests
  const char* graphics;   ///< the drop file's terminal: "GR" (ANSI) or "NG" (plain text)
  int minutes;            ///< the minutes the drop file gives
  bool returning;         ///< a player file and bulletin records are there already
  /// When the caller has received the first text (since the previous step), he types the second.
  std::vector<std::pair<std::string, std::string>> steps;
  /// The daily challenge (five questions a day), not the trivia game.
  bool daily = false;
};

/// A new player on an ANSI terminal: one right and one wrong answer, then
/// he quits; a returning player on a plain terminal whose game time is
/// spent at his first question, warned at the exit prompt; the daily
/// challenge's five questions on an ANSI terminal (right, wrong, too late,
/// right, right) and on a plain one.
extern const std::vector<VisitScript> kVisits;

/// What the visit left.
struct Played {
  int status = -1;
  std::string pending;              ///< the caller's steps that never came
  std::string received;             ///< every byte the caller received
  std::vector<std::string> faults;  ///< what the door kept for the sysop's log
  std::string screen;               ///< the local screen at the end
  /// The game's files and the drop file as the visit left them, by name.
  std::map<std::string, std::string> files;
};

/// Hooks a test adds to a visit: files in the door's folder, and the door
/// before the game starts it.
struct Extras {
  std::function<void(testing_support::TestBbs&)> files;
  std::function<void(door::Door&)> door;
};

Played PlayVisit(const VisitScript& script, const Extras& extras = {});

}  // namespace whole_visit
