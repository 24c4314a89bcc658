#include "tools/key_index.h"

#include <algorithm>

namespace tools {

size_t KeyIndex::Note(uint64_t hash, size_t line) {
  if (hash == 0) hash = 1;
  if ((used_ + 1) * 10 > hashes_.size() * 7) Grow();  // at most 70 % full
  const size_t mask = hashes_.size() - 1;
  for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
    if (hashes_[at] == hash) return lines_[at];
    if (hashes_[at] != 0) continue;
    hashes_[at] = hash;
    lines_[at] = static_cast<uint32_t>(std::min<size_t>(line, UINT32_MAX));
    ++used_;
    return 0;
  }
}

void KeyIndex::Grow() {
  std::vector<uint64_t> hashes(std::max<size_t>(1024, hashes_.size() * 2), 0);
  std::vector<uint32_t> lines(hashes.size(), 0);
  const size_t mask = hashes.size() - 1;
  for (size_t i = 0; i < hashes_.size(); ++i) {
    if (hashes_[i] == 0) continue;
    size_t at = static_cast<size_t>(hashes_[i]) & mask;
    while (hashes[at] != 0) at = (at + 1) & mask;
    hashes[at] = hashes_[i];
    lines[at] = lines_[i];
  }
  hashes_ = std::move(hashes);
  lines_ = std::move(lines);
}

}  // namespace tools
