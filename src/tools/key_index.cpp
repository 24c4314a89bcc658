#include "tools/key_index.h"

#include <algorithm>

namespace tools {

namespace {
/// At most 70 % of the slots taken.
bool TooFull(size_t used, size_t slots) { return used * 10 > slots * 7; }
}  // namespace

size_t KeyIndex::Note(uint64_t hash, size_t line) {
  if (hash == 0) hash = 1;
  if (TooFull(used_ + 1, hashes_.size())) Grow(std::max<size_t>(1024, hashes_.size() * 2));
  const size_t mask = hashes_.size() - 1;
  for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
    if (hashes_[at] == hash) return with_lines_ ? lines_[at] : 1;
    if (hashes_[at] != 0) continue;
    hashes_[at] = hash;
    if (with_lines_) lines_[at] = static_cast<uint32_t>(std::min<size_t>(line, UINT32_MAX));
    ++used_;
    return 0;
  }
}

bool KeyIndex::Holds(uint64_t hash) const {
  if (hash == 0) hash = 1;
  if (hashes_.empty()) return false;
  const size_t mask = hashes_.size() - 1;
  for (size_t at = static_cast<size_t>(hash) & mask; hashes_[at] != 0; at = (at + 1) & mask)
    if (hashes_[at] == hash) return true;
  return false;
}

void KeyIndex::Reserve(size_t count) {
  size_t slots = 1024;
  while (TooFull(count, slots)) slots *= 2;
  if (slots > hashes_.size()) Grow(slots);
}

std::vector<uint64_t> KeyIndex::Hashes() const {
  std::vector<uint64_t> hashes;
  hashes.reserve(used_);
  for (uint64_t h : hashes_)
    if (h != 0) hashes.push_back(h);
  return hashes;
}

void KeyIndex::Grow(size_t slots) {
  std::vector<uint64_t> hashes(slots, 0);
  std::vector<uint32_t> lines(with_lines_ ? slots : 0, 0);
  const size_t mask = slots - 1;
  for (size_t i = 0; i < hashes_.size(); ++i) {
    if (hashes_[i] == 0) continue;
    size_t at = static_cast<size_t>(hashes_[i]) & mask;
    while (hashes[at] != 0) at = (at + 1) & mask;
    hashes[at] = hashes_[i];
    if (with_lines_) lines[at] = lines_[i];
  }
  hashes_ = std::move(hashes);
  lines_ = std::move(lines);
}

}  // namespace tools
