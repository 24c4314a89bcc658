#pragma once
// The questions met so far by their keys' hashes (QuestionHash), each with
// the line it stood on: how the check of a pack and the import find a
// question met before without keeping any question. Open addressing in two
// flat arrays, 12 bytes a slot, so a million questions take some 24 MB.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

class KeyIndex {
 public:
  /// Notes a hash at a line; the line it was first noted at when it was
  /// noted before (then nothing changes), else 0.
  size_t Note(uint64_t hash, size_t line);

 private:
  void Grow();

  std::vector<uint64_t> hashes_;  // 0 marks a free slot (a hash of 0 is taken as 1)
  std::vector<uint32_t> lines_;
  size_t used_ = 0;
};

}  // namespace tools
