#pragma once
// The nightly pick: a set of questions for the door's file from a pool of
// packs, balanced across the pool's categories, and no question again until
// every question the filters allow has been picked once. The pool is read
// once and never held: each question passes through a reservoir per
// category (kept are only where it stands in its source and its key's
// hash), and the questions chosen are read again from their sources.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tools/key_index.h"
#include "tools/question_source.h"

namespace tools {

/// Which questions may be picked: any of the categories (ASCII case aside)
/// and any of the difficulties named; all of them when none are.
struct PickFilter {
  std::vector<std::string> categories;
  std::vector<Difficulty> difficulties;
  bool Allows(const SourceQuestion& q) const;
};

/// The questions picked since every question the filters allow was last
/// picked, by hash: the text of the history file beside the built file.
class PickHistory {
 public:
  /// Reads a history file's bytes; false when they are not one.
  bool Read(std::string_view bytes);
  bool Holds(uint64_t hash) const { return hashes_.Holds(hash); }
  /// Starts fetching what a Holds of the hash looks at.
  void Prefetch(uint64_t hash) const { hashes_.Prefetch(hash); }
  void Add(uint64_t hash);
  /// Adds another's hashes.
  void Merge(const PickHistory& other);
  void Clear();
  size_t size() const { return hashes_.size(); }
  /// The file's text: its heading, then the hashes in order, one a line.
  std::string Bytes() const;

 private:
  KeyIndex hashes_{false};
  // The hashes as the index keeps them (0 as 1): those read, in order, and
  // those added since, in none; the file's text merges the two, so that a
  // history of a million is not sorted anew each night.
  std::vector<uint64_t> read_;
  std::vector<uint64_t> added_;
};

/// Where a question picked stands, to be read again.
struct PickedQuestion {
  size_t source = 0;     ///< which of the sources
  uint64_t offset = 0;   ///< where its block starts
  size_t line = 0;       ///< the line it starts on
  uint64_t ordinal = 0;  ///< its place in the pool
  uint64_t hash = 0;
  size_t category = 0;   ///< the category's place in the order first met
};

/// Chooses `count` questions from those offered.
class PickPlanner {
 public:
  /// `last` holds the set the file to be replaced plays now: picked before,
  /// and the last to come back.
  PickPlanner(size_t count, const PickHistory& history, const PickHistory& last, std::mt19937_64& random)
      : count_(count), history_(history), last_(last), random_(random) {}

  /// Offers a question the filters allowed, in pool order, as one of the
  /// group named (its category, to balance the set across them). It is
  /// looked up in the histories at the next offer (or the choice), its
  /// place in them fetched from memory meanwhile.
  void Offer(const SourceQuestion& q, size_t source, std::string_view group);
  void Offer(const SourceQuestion& q, size_t source) { Offer(q, source, q.category); }

  /// The set, in the order it is to be played: each category's questions in
  /// pool order, dealt out a category at a time. `cycle_ended` tells whether
  /// it finished the history's cycle: every question allowed has now been
  /// picked, and the next history starts afresh with this set.
  std::vector<PickedQuestion> Choose(bool& cycle_ended);

  /// Questions offered.
  uint64_t offered() const { return offered_; }

 private:
  /// A random sample of up to `count_` questions of one kind, kept while
  /// the pool passes (Algorithm R).
  struct Reservoir {
    std::vector<PickedQuestion> kept;
    uint64_t seen = 0;
  };
  struct Category {
    Reservoir fresh, picked_before, last;
  };
  void Keep(Reservoir& reservoir, const PickedQuestion& q);
  /// The question offered last, looked up and kept.
  void Settle();
  /// Questions offered and settled that were not picked before.
  uint64_t fresh() const;
  /// Takes `count` questions of the reservoirs at random, shared out evenly.
  void TakeShares(Reservoir Category::*kind, size_t count, std::vector<PickedQuestion>& into);

  size_t count_;
  const PickHistory& history_;
  const PickHistory& last_;
  std::mt19937_64& random_;
  std::vector<std::string> names_;
  std::vector<Category> categories_;
  size_t last_category_ = 0;
  uint64_t offered_ = 0;
  PickedQuestion waiting_;
  bool is_waiting_ = false;
};

/// `count` shared out over groups holding `available` each, as evenly as
/// they allow: a group with fewer than its share gives all it has and the
/// others take the rest; shares that cannot be even go to groups at random.
std::vector<size_t> BalancedShares(size_t count, const std::vector<uint64_t>& available, std::mt19937_64& random);

}  // namespace tools
