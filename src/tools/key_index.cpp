/*
 * Hashes sit in a flat array of slots probed one after another, where a slot whose hash is zero is
 * free. Note grows the table before it searches, so that Find always meets either the hash or a
 * free slot and ends. Holds and Prefetch first check that there are slots, because a table starts
 * with none and masking with slots_ - 1 needs a power of two. No hash is ever taken out, so a free
 * slot on the way proves the hash absent.
 */
#include "tools/key_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace tools {

namespace {
/// At most 70 % of the slots taken.
bool TooFull(size_t used, size_t slots) { return used * 10 > slots * 7; }
uint64_t Stored(uint64_t hash) { return hash == 0 ? 1 : hash; }
}  // namespace

ZeroedPages::ZeroedPages(size_t bytes) : bytes_(bytes) {
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  // Advice only: without huge pages the table works the same, only slower.
  static_cast<void>(madvise(data, bytes, MADV_HUGEPAGE));
  data_ = static_cast<unsigned char*>(data);
}

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

// The old mapping goes to `other` and is unmapped when that is destroyed; in Grow, that is when
// `bigger` goes.
ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(bytes_, other.bytes_);
  return *this;
}

ZeroedPages::~ZeroedPages() {
  if (data_) munmap(data_, bytes_);
}

uint64_t KeyIndex::HashAt(size_t at) const {
  // Copied by memcpy because in slots of 12 bytes a hash need not stand at a multiple of 8.
  uint64_t hash;
  std::memcpy(&hash, Slot(at), sizeof hash);
  return hash;
}

size_t KeyIndex::Find(uint64_t hash) const {
  const size_t mask = slots_ - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  // The mask wraps the search round: from slot 1023 of 1024 it goes on at slot 0.
  for (uint64_t there; (there = HashAt(at)) != 0 && there != hash;) at = (at + 1) & mask;
  return at;
}

void KeyIndex::Put(size_t at, uint64_t hash, uint32_t line) {
  std::memcpy(Slot(at), &hash, sizeof hash);
  if (with_lines()) std::memcpy(Slot(at) + sizeof hash, &line, sizeof line);
}

size_t KeyIndex::Note(uint64_t hash, size_t line) {
  hash = Stored(hash);
  // Counts the hash to come: 1024 slots take 716 (7160 against 7168), and the 717th doubles them.
  if (TooFull(used_ + 1, slots_)) Grow(std::max<size_t>(1024, slots_ * 2));
  const size_t at = Find(hash);
  if (HashAt(at) == hash) {
    if (!with_lines()) return 1;
    uint32_t first;
    std::memcpy(&first, Slot(at) + sizeof hash, sizeof first);
    return first;
  }
  Put(at, hash, static_cast<uint32_t>(std::min<size_t>(line, UINT32_MAX)));
  ++used_;
  return 0;
}

bool KeyIndex::Holds(uint64_t hash) const {
  hash = Stored(hash);
  return slots_ > 0 && HashAt(Find(hash)) == hash;
}

void KeyIndex::Prefetch(uint64_t hash) const {
  if (slots_ > 0) __builtin_prefetch(Slot(static_cast<size_t>(Stored(hash)) & (slots_ - 1)));
}

void KeyIndex::Reserve(size_t count) {
  size_t slots = 1024;
  while (TooFull(count, slots)) slots *= 2;
  if (slots > slots_) Grow(slots);
}

// The mask changes with the size, so each hash is placed anew. used_ stays, since the same hashes
// move over; if the mapping throws, this table is still whole.
void KeyIndex::Grow(size_t slots) {
  KeyIndex bigger(with_lines());
  bigger.slots_ = slots;
  bigger.memory_ = ZeroedPages(slots * slot_bytes_);
  for (size_t at = 0; at < slots_; ++at) {
    const uint64_t hash = HashAt(at);
    if (hash == 0) continue;
    uint32_t line = 0;
    if (with_lines()) std::memcpy(&line, Slot(at) + sizeof hash, sizeof line);
    bigger.Put(bigger.Find(hash), hash, line);
  }
  slots_ = slots;
  memory_ = std::move(bigger.memory_);
}

}  // namespace tools
