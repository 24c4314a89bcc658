#pragma once
// The questions met so far by their keys' hashes (QuestionHash), each with
// the line it stood on when asked for: how the check of a pack and the import
// find a question met before, and the pick its history, without keeping any
// question. Open addressing in one flat array of slots, 12 bytes each (8
// without lines), so a million questions take 16 to 24 MB.

#include <cstddef>
#include <cstdint>

namespace tools {

/// Zeroed memory mapped for a table visited at random: in huge pages where
/// the kernel has them, since with small pages nearly every visit of a big
/// table misses the TLB as well as the caches; and zero from the start, so
/// that nothing is written to make it so.
class ZeroedPages {
 public:
  ZeroedPages() = default;
  /// Throws std::bad_alloc when the memory cannot be had.
  explicit ZeroedPages(size_t bytes);
  ZeroedPages(ZeroedPages&& other) noexcept;
  ZeroedPages& operator=(ZeroedPages&& other) noexcept;
  ~ZeroedPages();
  unsigned char* data() const { return data_; }

 private:
  unsigned char* data_ = nullptr;
  size_t bytes_ = 0;
};

class KeyIndex {
 public:
  explicit KeyIndex(bool with_lines = true) : slot_bytes_(with_lines ? 12 : 8) {}

  /// Notes a hash at a line; when it was noted before, the line it was first
  /// noted at (1 without lines) and nothing changes, else 0.
  size_t Note(uint64_t hash, size_t line = 1);
  /// True when the hash was noted.
  bool Holds(uint64_t hash) const;
  /// Starts fetching the slot where a Note or Holds of the hash will look,
  /// so that one asked a little later need not wait for the memory.
  void Prefetch(uint64_t hash) const;
  /// Makes room for `count` hashes at once, so that no growing comes after.
  void Reserve(size_t count);
  size_t size() const { return used_; }

 private:
  bool with_lines() const { return slot_bytes_ == 12; }
  unsigned char* Slot(size_t at) const { return memory_.data() + at * slot_bytes_; }
  /// The hash in a slot; 0 for a free one (a hash of 0 is taken as 1).
  uint64_t HashAt(size_t at) const;
  /// Where the hash is, or the free slot where it would go.
  size_t Find(uint64_t hash) const;
  void Put(size_t at, uint64_t hash, uint32_t line);
  void Grow(size_t slots);

  size_t slot_bytes_;  // the hash, then the line when kept
  size_t slots_ = 0;   // a power of two
  ZeroedPages memory_;
  size_t used_ = 0;
};

}  // namespace tools
