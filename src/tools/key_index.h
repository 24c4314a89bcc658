#pragma once
// The questions met so far by their keys' hashes (QuestionHash), each with
// the line it stood on when asked for: how the check of a pack and the import
// find a question met before, and the pick its history, without keeping any
// question. Open addressing in flat arrays: 8 bytes a slot, 12 with lines, so
// a million questions take 16 to 24 MB.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

class KeyIndex {
 public:
  explicit KeyIndex(bool with_lines = true) : with_lines_(with_lines) {}

  /// Notes a hash at a line; when it was noted before, the line it was first
  /// noted at (1 without lines) and nothing changes, else 0.
  size_t Note(uint64_t hash, size_t line = 1);
  /// True when the hash was noted.
  bool Holds(uint64_t hash) const;
  /// Makes room for `count` hashes at once, so that no growing comes after.
  void Reserve(size_t count);
  size_t size() const { return used_; }
  /// Every hash noted, in no order.
  std::vector<uint64_t> Hashes() const;

 private:
  void Grow(size_t slots);

  bool with_lines_;
  std::vector<uint64_t> hashes_;  // 0 marks a free slot (a hash of 0 is taken as 1)
  std::vector<uint32_t> lines_;
  size_t used_ = 0;
};

}  // namespace tools
