#pragma once
// The day's set of questions. Where a day's questions come from is a small
// interface, so that a set that arrived from elsewhere (by mail, for a league
// of boards) can stand in for the board's own; the board's own is the
// default: a choice from the door's question file made by the day and a key,
// the same on every node, every board with the same key and questions, and
// every machine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/day.h"
#include "daily/scoring.h"
#include "game/question_file.h"

namespace daily {

/// A day's questions, in the order they are asked, and where they came from.
struct DailyQuestions {
  std::vector<game::QuestionRecord> questions;
  std::string source;  ///< for the sysop: "LORVO.DAT", a mail's name...
  /// The rules the set is played by, when it comes with its own (a league's,
  /// the same on every board); else the board's settings.
  std::optional<ScoringRules> scoring;
};

/// Gives the questions of a day.
class DailySet {
 public:
  virtual ~DailySet() = default;
  /// The set for the day; empty questions when there is none.
  virtual DailyQuestions For(const Day& day) = 0;
};

/// Records of a question file that may go into a day's set, in file order:
/// every whole record except the one that closes the cycle, whose key is one
/// of the four choices.
std::vector<size_t> PoolOf(const game::QuestionFile& file);

/// `count` distinct places from 0 to `pool_size` - 1 (all of them, in a
/// shuffled order, when the pool holds fewer), drawn for the day with the
/// key: a keyed BLAKE2b stream read as 64-bit little-endian words, each taken
/// modulo the pool's size unless it falls in the last, short span (then it is
/// drawn again), a place drawn twice drawn again. See docs/daily-files.md.
std::vector<size_t> ChoosePlaces(const Day& day, std::string_view key, size_t pool_size, size_t count);

/// The board's own set: `count` questions of its question file.
class BoardDailySet : public DailySet {
 public:
  BoardDailySet(const game::QuestionFile& file, std::string file_name, std::string key, size_t count);
  DailyQuestions For(const Day& day) override;

 private:
  const game::QuestionFile& file_;
  std::string file_name_;
  std::string key_;
  size_t count_;
};

}  // namespace daily
