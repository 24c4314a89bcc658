#include "tools/pick.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace tools {

namespace {

/// The history file's first line: what it is, and the form of its lines.
constexpr std::string_view kHistoryHeading = "lorvo-sysop pick history 1\n";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

}  // namespace

bool PickFilter::Allows(const SourceQuestion& q) const {
  const bool category = categories.empty() || std::any_of(categories.begin(), categories.end(), [&](const auto& c) {
                          return SameName(c, q.category);
                        });
  const bool difficulty = difficulties.empty() || std::find(difficulties.begin(), difficulties.end(),
                                                            q.difficulty) != difficulties.end();
  return category && difficulty;
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
/// Each byte's value as a lower-case hexadecimal digit; 0xFF for any other byte.
constexpr std::array<uint8_t, 256> kDigitValue = [] {
  std::array<uint8_t, 256> value{};
  value.fill(0xFF);
  for (uint8_t d = 0; d < 16; ++d) value[static_cast<uint8_t>(kHexDigits[d])] = d;
  return value;
}();
/// A hash's line of the file: sixteen digits and the line's end.
constexpr size_t kHashLine = 17;

/// A hash's sixteen lower-case hexadecimal digits; false for any other text.
bool ReadHash(std::string_view line, uint64_t& hash) {
  if (line.size() != kHashLine - 1) return false;
  hash = 0;
  uint8_t seen = 0;  // a byte that is no digit leaves its high bits here
  for (char c : line) {
    const uint8_t digit = kDigitValue[static_cast<uint8_t>(c)];
    seen |= digit;
    hash = hash << 4 | (digit & 0xF);
  }
  return seen < 16;
}

/// Writes the hash's line at `out`.
void WriteHash(uint64_t hash, char* out) {
  for (int k = kHashLine - 2; k >= 0; --k, hash >>= 4) out[k] = kHexDigits[hash & 0xF];
  out[kHashLine - 1] = '\n';
}

}  // namespace

bool PickHistory::Read(std::string_view bytes) {
  Clear();
  if (!bytes.starts_with(kHistoryHeading)) return false;
  bytes.remove_prefix(kHistoryHeading.size());
  read_.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
  for (size_t pos = 0; pos < bytes.size();) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    uint64_t hash = 0;
    if (!ReadHash(bytes.substr(pos, end - pos), hash)) {
      Clear();
      return false;
    }
    read_.push_back(hash == 0 ? 1 : hash);
    pos = end + 1;
  }
  // The file this tool writes is in order already; another is put in order once.
  if (!std::is_sorted(read_.begin(), read_.end())) std::sort(read_.begin(), read_.end());
  read_.erase(std::unique(read_.begin(), read_.end()), read_.end());
  hashes_.Reserve(read_.size());
  // Each slot is fetched a few hashes ahead of its note: the index is far
  // bigger than the caches, and the notes would each wait for memory.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < read_.size(); ++i) {
    if (i + kAhead < read_.size()) hashes_.Prefetch(read_[i + kAhead]);
    hashes_.Note(read_[i]);
  }
  return true;
}

void PickHistory::Add(uint64_t hash) {
  if (hashes_.Note(hash) == 0) added_.push_back(hash == 0 ? 1 : hash);
}

void PickHistory::Merge(const PickHistory& other) {
  for (uint64_t hash : other.read_) Add(hash);
  for (uint64_t hash : other.added_) Add(hash);
}

void PickHistory::Clear() {
  hashes_ = KeyIndex(false);
  read_.clear();
  added_.clear();
}

std::string PickHistory::Bytes() const {
  std::vector<uint64_t> added = added_;
  std::sort(added.begin(), added.end());
  std::string bytes(kHistoryHeading);
  bytes.resize(bytes.size() + (read_.size() + added.size()) * kHashLine);
  char* out = bytes.data() + kHistoryHeading.size();
  // The two are in order and apart (a hash added was not there before).
  for (size_t r = 0, a = 0; r < read_.size() || a < added.size(); out += kHashLine)
    WriteHash(a == added.size() || (r < read_.size() && read_[r] < added[a]) ? read_[r++] : added[a++], out);
  return bytes;
}

std::vector<size_t> BalancedShares(size_t count, const std::vector<uint64_t>& available, std::mt19937_64& random) {
  std::vector<size_t> share(available.size(), 0);
  std::vector<size_t> open(available.size());  // groups that can take more
  std::iota(open.begin(), open.end(), size_t{0});
  size_t left = count;
  while (left > 0 && !open.empty()) {
    const size_t each = left / open.size();
    if (each == 0) {
      // Fewer left than groups open: one more each for some, at random.
      std::shuffle(open.begin(), open.end(), random);
      for (size_t i = 0; i < left; ++i) ++share[open[i]];
      break;
    }
    std::vector<size_t> still;
    for (size_t g : open) {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(each, available[g] - share[g]));
      share[g] += take;
      left -= take;
      if (share[g] < available[g]) still.push_back(g);
    }
    open = std::move(still);
  }
  return share;
}

void PickPlanner::Keep(Reservoir& reservoir, const PickedQuestion& q) {
  ++reservoir.seen;
  if (reservoir.kept.size() < count_) {
    reservoir.kept.push_back(q);
    return;
  }
  const uint64_t at = std::uniform_int_distribution<uint64_t>(0, reservoir.seen - 1)(random_);
  if (at < count_) reservoir.kept[static_cast<size_t>(at)] = q;
}

void PickPlanner::Offer(const SourceQuestion& q, size_t source, std::string_view group) {
  Settle();
  // Questions come a category at a time: the last one's first.
  size_t c = last_category_ < names_.size() && names_[last_category_] == group ? last_category_ : 0;
  while (c < names_.size() && names_[c] != group) ++c;
  last_category_ = c;
  if (c == names_.size()) {
    names_.emplace_back(group);
    categories_.emplace_back();
  }
  waiting_ = {source, q.offset, q.line, offered_++, q.hash, c};
  is_waiting_ = true;
  history_.Prefetch(q.hash);
}

void PickPlanner::Settle() {
  if (!is_waiting_) return;
  is_waiting_ = false;
  Category& category = categories_[waiting_.category];
  Keep(last_.Holds(waiting_.hash)      ? category.last
       : history_.Holds(waiting_.hash) ? category.picked_before
                                       : category.fresh,
       waiting_);
}

uint64_t PickPlanner::fresh() const {
  uint64_t fresh = 0;
  for (const Category& c : categories_) fresh += c.fresh.seen;
  return fresh;
}

void PickPlanner::TakeShares(Reservoir Category::*kind, size_t count, std::vector<PickedQuestion>& into) {
  std::vector<uint64_t> available;
  for (const Category& c : categories_) available.push_back((c.*kind).kept.size());
  const std::vector<size_t> shares = BalancedShares(count, available, random_);
  for (size_t g = 0; g < categories_.size(); ++g) {
    const std::vector<PickedQuestion>& kept = (categories_[g].*kind).kept;
    std::sample(kept.begin(), kept.end(), std::back_inserter(into), shares[g], random_);
  }
}

std::vector<PickedQuestion> PickPlanner::Choose(bool& cycle_ended) {
  Settle();
  std::vector<PickedQuestion> chosen;
  cycle_ended = fresh() <= count_;
  if (!cycle_ended) {
    TakeShares(&Category::fresh, count_, chosen);
  } else {
    // The last fresh ones (each reservoir holds all its own), then those
    // picked before, and the set played now only when nothing else is left.
    for (const Category& c : categories_) chosen.insert(chosen.end(), c.fresh.kept.begin(), c.fresh.kept.end());
    TakeShares(&Category::picked_before, count_ - chosen.size(), chosen);
    TakeShares(&Category::last, count_ - chosen.size(), chosen);
  }
  // Each category in pool order, dealt out one question of each at a time.
  std::sort(chosen.begin(), chosen.end(),
            [](const PickedQuestion& a, const PickedQuestion& b) { return a.ordinal < b.ordinal; });
  std::vector<std::vector<PickedQuestion>> by_category(categories_.size());
  for (const PickedQuestion& q : chosen) by_category[q.category].push_back(q);
  std::vector<PickedQuestion> dealt;
  for (size_t round = 0; dealt.size() < chosen.size(); ++round)
    for (const std::vector<PickedQuestion>& c : by_category)
      if (round < c.size()) dealt.push_back(c[round]);
  return dealt;
}

}  // namespace tools
