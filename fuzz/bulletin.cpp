// The winners bulletin over arbitrary bytes: every whole 43-byte record reads
// and writes back to the same bytes, a caller's score replaces his own record
// or is added after the last, the listing order keeps every record and puts
// higher scores first with equal ones in file order, the listing is that
// order's head with the caller's place counted, and each listing line is the
// stored name and a number.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/number_text.h"
#include "game/bulletin.h"

namespace {

std::string Trimmed(std::string text) {
  door::Door::TrimText(text);
  return text;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameRecord(const game::BulletinRecord& a, const game::BulletinRecord& b) {
  return a.name == b.name && SameBits(a.score, b.score) && a.date == b.date;
}

void CheckPlace(const std::vector<game::BulletinRecord>& file, const std::string& caller, double total) {
  std::string name = caller.substr(0, game::kBulletinNameLength);
  name.resize(game::kBulletinNameLength, ' ');
  game::BulletinRecord mine{name, total, "12-01-2026"};
  std::vector<game::BulletinRecord> table = file;
  size_t at = game::PlaceScore(table, mine);
  size_t first = file.size();
  for (size_t k = 0; k < file.size() && first == file.size(); ++k)
    if (Trimmed(file[k].name) == Trimmed(name)) first = k;
  if (at != first || table.size() != file.size() + (first == file.size())) std::abort();
  for (size_t k = 0; k < table.size(); ++k)
    if (!SameRecord(table[k], k == at ? mine : file[k])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<game::BulletinRecord> file = game::ParseBulletinRecords(bytes);
  if (file.size() != size / game::kBulletinRecordLength) std::abort();
  for (size_t k = 0; k < file.size(); ++k) {
    const game::BulletinRecord& record = file[k];
    if (record.name.size() != game::kBulletinNameLength || record.date.size() != game::kBulletinDateLength)
      std::abort();
    if (game::BulletinRecordBytes(record) != bytes.substr(k * game::kBulletinRecordLength, game::kBulletinRecordLength))
      std::abort();
  }
  // A short tail reads as a record cut short, zero-filled.
  game::BulletinRecord tail = game::ParseBulletinRecord(bytes.substr(size - size % game::kBulletinRecordLength));
  if (game::BulletinRecordBytes(tail).size() != game::kBulletinRecordLength) std::abort();

  CheckPlace(file, "JOHN SMITH", 120);
  CheckPlace(file, "", 0);
  if (!file.empty()) CheckPlace(file, Trimmed(file.back().name), file.front().score);

  // Every record ranked, as the sysop's tool lists them.
  std::vector<game::BulletinRecord> order;
  for (game::RankedRecord& r : game::RankBulletin(file, std::nullopt, file.size()).highest)
    order.push_back(std::move(r.record));
  if (order.size() != file.size()) std::abort();
  // Each record once: stable order means the same records, equal scores in
  // file order. Without NaNs the scores fall; with them, only counts hold.
  bool nan = false;
  for (const auto& r : file) nan |= std::isnan(r.score);
  if (!nan) {
    std::vector<game::BulletinRecord> expected = file;
    std::vector<bool> used(file.size(), false);
    for (size_t i = 0; i < order.size(); ++i) {
      if (i > 0 && order[i - 1].score < order[i].score) std::abort();
      size_t k = 0;
      while (k < file.size() && (used[k] || !SameRecord(file[k], order[i]))) ++k;
      if (k == file.size()) std::abort();
      used[k] = true;
      // A later record with an equal score listed before an earlier one.
      for (size_t j = 0; j < k; ++j)
        if (!used[j] && file[j].score == file[k].score) std::abort();
    }
  }
  // The listing is the sorted order's head, and the caller's place his in it.
  for (std::optional<size_t> own : {std::optional<size_t>{}, std::optional<size_t>{file.size() / 2}}) {
    game::BulletinListing listing = game::RankBulletin(file, own, 3);
    if (listing.count != file.size() || listing.highest.size() != std::min<size_t>(3, file.size())) std::abort();
    for (size_t k = 0; k < listing.highest.size(); ++k)
      if (!SameRecord(listing.highest[k].record, order[k]) || listing.highest[k].place != k + 1) std::abort();
    if (listing.own.has_value() != (own && *own < file.size())) std::abort();
    if (listing.own) {
      const game::RankedRecord& mine = *listing.own;
      if (!SameRecord(mine.record, file[*own])) std::abort();
      size_t ahead = 0;
      for (size_t k = 0; k < file.size(); ++k) {
        double a = std::isnan(file[k].score) ? -INFINITY : file[k].score;
        double b = std::isnan(mine.record.score) ? -INFINITY : mine.record.score;
        ahead += k != *own && (a > b || (a == b && k < *own));
      }
      if (mine.place != ahead + 1) std::abort();
    }
  }
  for (const auto& r : order) {
    std::string number = door::NumberText(r.score);
    if (number.size() < 2 || number.size() > 24 || number.find_first_of("\r\n") != std::string::npos)
      std::abort();
  }
  return 0;
}
