// The winners bulletin: storing a caller's total and listing every player's.

#include "game/bulletin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "door/door.h"
#include "game/game_texts.h"
#include "game/trivia.h"
#include "pc/dos_files.h"
#include "pc/little_endian.h"
#include "pc/machine.h"
#include "pc/record_file.h"
#include "pc/text.h"

namespace game {

namespace {

constexpr auto kListingColumn = static_cast<float>(kBulletinListingColumn);

/// The total of a record's bytes: the eight bytes after the name, little-endian.
double ScoreOf(std::string_view bytes) {
  constexpr size_t kEnd = kBulletinNameLength + 8;
  // A full record is read in place without a copy. A shorter one is padded with zero bytes first,
  // so a record that ends right after the name has a total of 0.
  if (bytes.size() >= kEnd) return pc::GetLittleEndian<double>(bytes, kBulletinNameLength);
  std::string whole(bytes);
  whole.resize(kEnd, '\0');
  return pc::GetLittleEndian<double>(whole, kBulletinNameLength);
}

/// A total as the ranking orders it: one that is not a number comes last.
double RankKey(double score) { return std::isnan(score) ? -std::numeric_limits<double>::infinity() : score; }

/// True when a record ranks before another: a higher total, or an equal one
/// earlier in the file.
bool Ahead(double key, size_t position, double other_key, size_t other_position) {
  // Positions differ between records, so no two ever tie: a total of 50 at position 2 goes before
  // a 50 at position 7. Keys must come from RankKey, since a NaN compares neither greater nor
  // equal and would break the ordering the heap and the sort depend on.
  return key > other_key || (key == other_key && position < other_position);
}

}  // namespace

// The layout must stay in step with ScoreOf and ParseBulletinRecord, which look for the total at
// kBulletinNameLength and the date eight bytes after that.
std::string BulletinRecordBytes(const BulletinRecord& record) {
  std::string score(8, '\0');
  pc::PutLittleEndian(score, 0, record.score);
  return pc::Fit(record.name, kBulletinNameLength) + score + pc::Fit(record.date, kBulletinDateLength);
}

// Extra bytes are cut and missing ones become NULs, so the substr calls below stay in range
// whatever length comes in.
BulletinRecord ParseBulletinRecord(std::string_view bytes) {
  std::string whole(bytes.substr(0, kBulletinRecordLength));
  whole.resize(kBulletinRecordLength, '\0');
  BulletinRecord record;
  record.name = whole.substr(0, kBulletinNameLength);
  record.score = ScoreOf(whole);
  record.date = whole.substr(kBulletinNameLength + 8, kBulletinDateLength);
  return record;
}

// With "ahead" in the place of "less", the standard heap keeps the lowest-ranking kept entry at
// its front, which is the one to drop when a better record arrives.
bool BulletinRanking::EntryAhead(const Entry& a, const Entry& b) {
  return Ahead(a.key, a.position, b.key, b.position);
}

// The caller's position and total must be known before the first record is added, because the
// records ahead of his are counted as they go by.
BulletinRanking::BulletinRanking(std::optional<size_t> own_position, double own_score, size_t listed)
    : listed_(listed), own_position_(own_position), own_key_(RankKey(own_score)) {
  kept_.reserve(listed);
}

BulletinRanking BulletinRanking::WithOwnToCome(BulletinRecord own, size_t listed) {
  BulletinRanking ranking(std::nullopt, own.score, listed);
  ranking.own_to_come_ = std::move(own);
  return ranking;
}

bool BulletinRanking::Next(double key, size_t& position) {
  position = count_++;
  if (position == own_position_) return true;
  // A record before the caller's, wherever his comes: ahead of it on an equal total too.
  std::optional<size_t> own_at = own_to_come_ ? std::optional<size_t>(count_) : own_position_;
  if (own_at && Ahead(key, position, own_key_, *own_at)) ++ahead_of_own_;
  return kept_.size() < listed_ || (!kept_.empty() && Ahead(key, position, kept_.front().key, kept_.front().position));
}

void BulletinRanking::Keep(BulletinRecord record, double key, size_t position) {
  // Copied before the record is moved into the entry below.
  if (position == own_position_) own_ = record;
  Entry entry{std::move(record), key, position};
  if (kept_.size() < listed_) {
    // While there is room, everything goes in. Once full, the lowest entry gives way: with two
    // listed and 90 and 70 kept, an 80 finds 70 at the front, takes its slot and leaves 90 and 80.
    // The rank is tested again here because the caller's own record arrives whatever its total.
    kept_.push_back(std::move(entry));
    std::push_heap(kept_.begin(), kept_.end(), EntryAhead);
  } else if (!kept_.empty() && EntryAhead(entry, kept_.front())) {
    std::pop_heap(kept_.begin(), kept_.end(), EntryAhead);
    kept_.back() = std::move(entry);
    std::push_heap(kept_.begin(), kept_.end(), EntryAhead);
  }
}

void BulletinRanking::Add(const BulletinRecord& record) {
  double key = RankKey(record.score);
  size_t position = 0;
  if (Next(key, position)) Keep(record, key, position);
}

// Only the total is decoded at first; the strings of a record are built only if it is to be kept,
// which spares the work for most of a long file.
void BulletinRanking::AddBytes(std::string_view bytes) {
  double key = RankKey(ScoreOf(bytes));
  size_t position = 0;
  if (Next(key, position)) Keep(ParseBulletinRecord(bytes), key, position);
}

void BulletinRanking::AddOwn() {
  if (!own_to_come_) return;
  BulletinRecord own = std::move(*own_to_come_);
  own_to_come_.reset();
  own_position_ = count_;
  Add(own);
}

BulletinListing BulletinRanking::Finish() {
  AddOwn();  // a caller not met in the file stands after its last record
  std::sort_heap(kept_.begin(), kept_.end(), EntryAhead);
  BulletinListing listing;
  listing.count = count_;
  listing.highest.reserve(kept_.size());
  for (Entry& entry : kept_) listing.highest.push_back({std::move(entry.record), listing.highest.size() + 1});
  kept_.clear();
  if (own_) listing.own = RankedRecord{std::move(*own_), ahead_of_own_ + 1};
  return listing;
}

BulletinListing RankBulletin(const std::vector<BulletinRecord>& records, std::optional<size_t> own, size_t listed) {
  // A position outside the table is dropped, as the next line reads the record there.
  if (own && *own >= records.size()) own.reset();
  BulletinRanking ranking(own, own ? records[*own].score : 0, listed);
  for (const BulletinRecord& record : records) ranking.Add(record);
  return ranking.Finish();
}

namespace {

/// Calls `each(position, bytes)` for every whole record of an open bulletin in
/// file order, reading a block of records at a time, until it returns false.
template <typename Each>
void ForEachRecord(const pc::RecordFile& file, Each each) {
  constexpr uint32_t kBlock = 1024;
  const uint32_t count = file.RecordCount();
  for (uint32_t first = 1; first <= count; first += kBlock) {
    const uint32_t asked = std::min(kBlock, count - first + 1);
    const std::string block = file.ReadRecords(first, asked);
    if (!ForEachBulletinRecord(block, each, first - 1)) return;
    // A file cut short meanwhile ends the walk where it ends.
    if (block.size() < size_t{asked} * kBulletinRecordLength) return;
  }
}

/// The first record whose name is `name`'s, as the bulletin compares names.
struct Found {
  size_t position;
  BulletinRecord record;
};
std::optional<Found> FindByName(const pc::RecordFile& file, const std::string& name) {
  const std::string_view wanted = BulletinNameKey(name);
  std::optional<Found> found;
  ForEachRecord(file, [&](size_t position, std::string_view bytes) {
    if (BulletinNameKey(bytes) != wanted) return true;
    found = Found{position, ParseBulletinRecord(bytes)};
    return false;
  });
  return found;
}

/// The listing of an open bulletin, the caller's record at `own` with its total.
BulletinListing RankFile(const pc::RecordFile& file, std::optional<size_t> own, double own_score) {
  // The total given must be the one the file holds at `own`, since the other records are measured
  // against it and not against the bytes read there.
  BulletinRanking ranking(own, own_score);
  ForEachRecord(file, [&](size_t, std::string_view bytes) {
    ranking.AddBytes(bytes);
    return true;
  });
  return ranking.Finish();
}

/// A walk's step that parses each record onto the end of `table`.
auto ParsedInto(std::vector<BulletinRecord>& table) {
  return [&table](size_t, std::string_view bytes) {
    table.push_back(ParseBulletinRecord(bytes));
    return true;
  };
}

/// Loads every whole record of an open bulletin.
std::vector<BulletinRecord> LoadRecords(const pc::RecordFile& file) {
  std::vector<BulletinRecord> table;
  table.reserve(file.RecordCount());
  ForEachRecord(file, ParsedInto(table));
  return table;
}

}  // namespace

std::vector<BulletinRecord> ParseBulletinRecords(std::string_view bytes) {
  std::vector<BulletinRecord> table;
  table.reserve(bytes.size() / kBulletinRecordLength);
  ForEachBulletinRecord(bytes, ParsedInto(table));
  return table;
}

// Cutting to the stored width before trimming lets a caller with a longer name match the shortened
// form in his record.
std::string_view BulletinNameKey(std::string_view name) { return pc::Trimmed(name.substr(0, kBulletinNameLength)); }

// Replaces the whole record of the first match, even when the new total is lower, or appends one.
// The result is the record's index in the table.
size_t PlaceScore(std::vector<BulletinRecord>& table, const BulletinRecord& mine) {
  const std::string_view wanted = BulletinNameKey(mine.name);
  for (size_t k = 0; k < table.size(); ++k) {
    if (BulletinNameKey(table[k].name) == wanted) {
      table[k] = mine;
      return k;
    }
  }
  table.push_back(mine);
  return table.size() - 1;
}

BulletinListing StoreScore(const pc::DosFiles& files, const std::string& file_name, const std::string& caller_name,
                           double total, const std::string& date, int* error) {
  BulletinRecord mine{pc::Fit(caller_name, kBulletinNameLength), total, pc::Fit(date, kBulletinDateLength)};
  auto failed = [&](int code) {
    if (error) *error = code;
  };
  failed(pc::doserr::kNone);
  pc::RecordFile file;
  int opened = file.Open(files, file_name, kBulletinRecordLength, false, true);
  if (opened == pc::doserr::kFileNotFound) {
    // The first posting makes the file, whole, with the caller's record; a
    // file another node made meanwhile is updated as any other.
    int made = files.CreateNewFile(file_name, BulletinRecordBytes(mine));
    if (made == pc::doserr::kNone) return RankBulletin({mine}, 0);
    if (made != pc::doserr::kFileExists) {
      failed(made);
      return {};
    }
    opened = file.Open(files, file_name, kBulletinRecordLength, false, true);
  }
  if (opened != pc::doserr::kNone) {
    failed(opened);
    return {};
  }
  // One walk finds the caller's record and ranks the file as it will be
  // once his total is written in its place (or after the last record).
  std::optional<Found> found;
  const std::string_view wanted = BulletinNameKey(mine.name);
  BulletinRanking ranking = BulletinRanking::WithOwnToCome(mine);
  ForEachRecord(file, [&](size_t position, std::string_view bytes) {
    if (!found && BulletinNameKey(bytes) == wanted) {
      found = Found{position, ParseBulletinRecord(bytes)};
      ranking.AddOwn();
    } else {
      ranking.AddBytes(bytes);
    }
    return true;
  });
  size_t at = found ? found->position : file.RecordCount();
  int written = file.Write(static_cast<uint32_t>(at + 1), BulletinRecordBytes(mine));
  BulletinListing listing;
  if (written == pc::doserr::kNone) {
    listing = ranking.Finish();
  } else {
    failed(written);  // the listing is of the file as it still stands
    listing = found ? RankFile(file, found->position, found->record.score) : RankFile(file, std::nullopt, 0);
  }
  file.Close();
  return listing;
}

// A bulletin that cannot be opened gives an empty listing with no error told. A caller without a
// record still gets the highest totals, only with no place of his own.
BulletinListing ReadListing(const pc::DosFiles& files, const std::string& file_name, const std::string& caller_name) {
  pc::RecordFile file;
  if (file.Open(files, file_name, kBulletinRecordLength, false, false) != pc::doserr::kNone) return {};
  std::optional<Found> found = FindByName(file, pc::Fit(caller_name, kBulletinNameLength));
  if (!found) return RankFile(file, std::nullopt, 0);
  return RankFile(file, found->position, found->record.score);
}

std::vector<BulletinRecord> ReadBulletin(const pc::DosFiles& files, const std::string& file_name) {
  pc::RecordFile file;
  if (file.Open(files, file_name, kBulletinRecordLength, false, false) != pc::doserr::kNone) return {};
  return LoadRecords(file);
}

std::string BulletinLine(const BulletinRecord& record) {
  return ShownName(record.name) + "   " + door::NumberText(record.score);
}

std::string BulletinFault(std::string_view bytes) {
  if (bytes.size() % kBulletinRecordLength != 0)
    return "its length, " + std::to_string(bytes.size()) + " bytes, is not a whole number of " +
           std::to_string(kBulletinRecordLength) + "-byte records";
  std::string fault;
  ForEachBulletinRecord(bytes, [&](size_t position, std::string_view bytes_of_record) {
    BulletinRecord record = ParseBulletinRecord(bytes_of_record);
    if (std::isfinite(record.score) && IsDate(record.date)) return true;
    fault = "record " + std::to_string(position + 1) + " holds no score and date";
    return false;
  });
  return fault;
}

std::string BulletinHeading(const std::string& bbs_name, const std::string& date) {
  return door::FillMarkers(kTextBulletinTitle.text, {{"@BBS@", bbs_name}, {"@DATE@", date}});
}

void Trivia::ShowBulletinHeading() {
  door::DoorContext& ctx = door_.ctx();
  ShowHeading(door_,
              door_.Text(kTextBulletinTitle, {{"@BBS@", ctx.BbsName}, {"@DATE@", door_.machine().clock().Date()}}));
}

BulletinListing Trivia::StoreTotal(double total, const std::string& file_name) {
  door::DoorContext& ctx = door_.ctx();
  int error = pc::doserr::kNone;
  BulletinListing listing =
      StoreScore(door_.machine().files(), file_name, ctx.CallerName, total, door_.machine().clock().Date(), &error);
  // The listing is still returned after a fault: following a failed write it shows the file as it
  // stands.
  if (error != pc::doserr::kNone) ReportWriteFault(file_name, error);
  return listing;
}

void Trivia::PostScore(double total, const std::string& file_name) {
  // The file is closed before the listing goes out, so another node never
  // waits on a slow line.
  ListBulletin(StoreTotal(total, file_name));
}

void ShowPlacedLine(door::Door& door, size_t place, const std::string& line) {
  const std::string text = door.Text(kTextPlace, {{"@PLACE@", std::to_string(place)}}) + "  ";
  door.PendingColumn = kListingColumn - static_cast<float>(text.size());
  door.Show(text + line, 0, 1, 11);
}

void Trivia::ListBulletin(const BulletinListing& listing) {
  for (const RankedRecord& entry : listing.highest) {
    door_.PendingColumn = kListingColumn;
    door_.Show(BulletinLine(entry.record), 0, 1, 11);
  }
  // A caller below the listed ones sees where he stands: his place before
  // his line, which keeps the listing's columns.
  if (listing.own && listing.own->place > listing.highest.size()) {
    ShowPlacedLine(door_, listing.own->place, BulletinLine(listing.own->record));
  }
}

}  // namespace game
