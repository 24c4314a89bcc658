#include "daily/month_file.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "daily/scoring.h"
#include "game/bulletin.h"
#include "pc/dos_files.h"
#include "pc/little_endian.h"
#include "pc/record_file.h"
#include "pc/text.h"

namespace daily {

namespace {

using pc::GetLittleEndian;
using pc::PutLittleEndian;

// Where things stand, by record number (from 1).
constexpr uint32_t kHeader = 1;
constexpr uint32_t kJournalHead = 2;
constexpr uint32_t kJournalRoom = 8;  // the most records one change touches, with room to spare
constexpr uint32_t kJournalFirstImage = kJournalHead + 1;
constexpr uint32_t kDayBoardFirst = kJournalFirstImage + kJournalRoom;  // day d at kDayBoardFirst + d - 1
constexpr uint32_t kMonthBoard = kDayBoardFirst + kDaysInFile;
constexpr uint32_t kCountFirst = kMonthBoard + 1;
constexpr size_t kScoreValues = kMostDayScore + 1;
constexpr uint32_t kCountRecordsPerDay =
    static_cast<uint32_t>((kScoreValues * 4 + kMonthRecordLength - 1) / kMonthRecordLength);
constexpr uint32_t kPlayerFirst = kCountFirst + kDaysInFile * kCountRecordsPerDay;
static_assert(kPlayerFirst == kRecordsBeforePlayers + 1);
/// Records read or copied at a time when a whole table is walked or moved.
constexpr uint32_t kBlock = 1024;

// The header.
constexpr std::string_view kMagic = "LORVO DAILY\x1A";
constexpr uint16_t kFormat = 2;
constexpr size_t kFormatAt = 12, kMonthAt = 16, kPlayersAt = 20, kLengthAt = 24, kStaleAt = 26, kTakenAt = 28;

// The journal's head: the records' numbers, a span of records to copy, and
// the sum of both and the images.
constexpr std::string_view kJournalMagic = "JRNL";
constexpr size_t kJournalCountAt = 4, kJournalNumbersAt = 8, kJournalMoveFromAt = 40, kJournalMoveCountAt = 44,
                 kJournalMoveToAt = 48, kJournalSumAt = 52, kJournalSumLength = 16;

// A player's record.
constexpr uint8_t kEmpty = 0, kUsed = 1, kRemoved = 2;
constexpr size_t kFlagsAt = 1, kNameAt = 2, kTotalAt = 27, kDaysAt = 31, kDayResultsAt = 32, kDayResultLength = 3;
constexpr uint8_t kRulesSeen = 1;

// The boards: a count, then the lines.
constexpr size_t kBoardLinesAt = 4, kDayLineLength = 6, kMonthLineLength = 10;

std::string Blank() { return std::string(kMonthRecordLength, '\0'); }

/// The hash a player's place is found by: of his name's field as the record holds it.
uint64_t NameHash(std::string_view name_field) {
  std::string hash(8, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                     reinterpret_cast<const unsigned char*>(name_field.data()), name_field.size(), nullptr, 0);
  return GetLittleEndian<uint64_t>(hash, 0);
}

std::string PlayerBytes(const PlayerMonth& p) {
  std::string bytes = Blank();
  bytes[0] = static_cast<char>(kUsed);
  bytes[kFlagsAt] = static_cast<char>(p.rules_seen ? kRulesSeen : 0);
  bytes.replace(kNameAt, game::kBulletinNameLength, pc::Fit(p.name, game::kBulletinNameLength));
  PutLittleEndian(bytes, kTotalAt, p.total);
  bytes[kDaysAt] = static_cast<char>(p.days);
  for (size_t d = 0; d < kDaysInFile; ++d) {
    PutLittleEndian(bytes, kDayResultsAt + d * kDayResultLength, p.day[d].score);
    bytes[kDayResultsAt + d * kDayResultLength + 2] = static_cast<char>(p.day[d].attempt);
  }
  return bytes;
}

PlayerMonth ParsePlayer(std::string_view bytes) {
  PlayerMonth p;
  p.rules_seen = (static_cast<uint8_t>(bytes[kFlagsAt]) & kRulesSeen) != 0;
  p.name = std::string(pc::TrimmedRight(bytes.substr(kNameAt, game::kBulletinNameLength)));
  p.total = GetLittleEndian<uint32_t>(bytes, kTotalAt);
  p.days = static_cast<uint8_t>(bytes[kDaysAt]);
  for (size_t d = 0; d < kDaysInFile; ++d) {
    p.day[d].score = GetLittleEndian<uint16_t>(bytes, kDayResultsAt + d * kDayResultLength);
    uint8_t attempt = static_cast<uint8_t>(bytes[kDayResultsAt + d * kDayResultLength + 2]);
    p.day[d].attempt = attempt <= 2 ? static_cast<Attempt>(attempt) : Attempt::kFinished;
  }
  return p;
}

/// A board line as the file keeps it: the player's record and his figures.
struct Entry {
  uint32_t player = 0;
  uint32_t score = 0;
  unsigned days = 0;
};

/// The day's order: the higher score first; equal ones in the file's order.
bool DayAhead(const Entry& a, const Entry& b) { return a.score != b.score ? a.score > b.score : a.player < b.player; }
/// The month's: the higher total, then fewer days played, then the file's order.
bool MonthAhead(const Entry& a, const Entry& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.days != b.days ? a.days < b.days : a.player < b.player;
}

std::vector<Entry> ParseBoard(std::string_view bytes, bool month) {
  std::vector<Entry> entries;
  size_t count = std::min<size_t>(static_cast<uint8_t>(bytes[0]), kBoardPlaces);
  for (size_t i = 0; i < count; ++i) {
    size_t at = kBoardLinesAt + i * (month ? kMonthLineLength : kDayLineLength);
    Entry e{GetLittleEndian<uint32_t>(bytes, at), 0, 0};
    e.score = month ? GetLittleEndian<uint32_t>(bytes, at + 4) : GetLittleEndian<uint16_t>(bytes, at + 4);
    if (month) e.days = GetLittleEndian<uint16_t>(bytes, at + 8);
    entries.push_back(e);
  }
  return entries;
}

std::string BoardBytes(const std::vector<Entry>& entries, bool month) {
  std::string bytes = Blank();
  bytes[0] = static_cast<char>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t at = kBoardLinesAt + i * (month ? kMonthLineLength : kDayLineLength);
    PutLittleEndian(bytes, at, entries[i].player);
    if (month) {
      PutLittleEndian(bytes, at + 4, entries[i].score);
      PutLittleEndian(bytes, at + 8, static_cast<uint16_t>(entries[i].days));
    } else {
      PutLittleEndian(bytes, at + 4, static_cast<uint16_t>(entries[i].score));
    }
  }
  return bytes;
}

/// The board with the entry put in at its place (the player's old line out);
/// scores only grow, so nobody left off it could belong on it.
std::vector<Entry> PlaceOnBoard(std::vector<Entry> entries, const Entry& mine, bool month) {
  std::erase_if(entries, [&](const Entry& e) { return e.player == mine.player; });
  entries.push_back(mine);
  std::sort(entries.begin(), entries.end(), month ? MonthAhead : DayAhead);
  if (entries.size() > kBoardPlaces) entries.resize(kBoardPlaces);
  return entries;
}

/// The record and offset of a day's count of players with a score.
std::pair<uint32_t, size_t> CountAt(unsigned day, size_t score) {
  size_t byte = std::min(score, kScoreValues - 1) * 4;
  return {kCountFirst + (day - 1) * kCountRecordsPerDay + static_cast<uint32_t>(byte / kMonthRecordLength),
          byte % kMonthRecordLength};
}

std::string Checksum(std::string_view head, std::string_view images) {
  std::string sum(kJournalSumLength, '\0');
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, sum.size());
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(head.data()), kJournalSumAt);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(images.data()), images.size());
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(sum.data()), sum.size());
  return sum;
}

/// The boards and the days' counts made again from the players' records,
/// one player at a time.
class Tally {
 public:
  Tally() : counts_(kDaysInFile * kScoreValues, 0), days_(kDaysInFile) {}

  void Add(uint32_t record, const PlayerMonth& p) {
    for (unsigned d = 1; d <= kDaysInFile; ++d) {
      if (p.On(d).attempt == Attempt::kNone) continue;
      ++counts_[(d - 1) * kScoreValues + std::min<size_t>(p.On(d).score, kScoreValues - 1)];
      days_[d - 1] = PlaceOnBoard(std::move(days_[d - 1]), {record, p.On(d).score, 0}, false);
    }
    if (p.days > 0) month_ = PlaceOnBoard(std::move(month_), {record, p.total, p.days}, true);
  }

  /// The records from the first day's board up to the players' table.
  std::string Bytes() const {
    std::string bytes;
    for (const std::vector<Entry>& day : days_) bytes += BoardBytes(day, false);
    bytes += BoardBytes(month_, true);
    for (unsigned d = 0; d < kDaysInFile; ++d) {
      std::string day_bytes(kCountRecordsPerDay * kMonthRecordLength, '\0');
      for (size_t v = 0; v < kScoreValues; ++v) PutLittleEndian(day_bytes, v * 4, counts_[d * kScoreValues + v]);
      bytes += day_bytes;
    }
    return bytes;
  }

 private:
  std::vector<uint32_t> counts_;
  std::vector<std::vector<Entry>> days_;
  std::vector<Entry> month_;
};

/// Records a change copies after its own: a grown table, from where it was
/// made past the end of the file to its place.
struct Span {
  uint32_t from = 0;
  uint32_t count = 0;
  uint32_t to = 0;
};

/// A change's records: each one's number and bytes.
using Images = std::vector<std::pair<uint32_t, std::string_view>>;

}  // namespace

std::string MonthFileName(const Month& month) {
  char name[32];
  std::snprintf(name, sizeof name, "LD%04d%02u.DAT", month.year, month.month);
  return name;
}

std::string PlayerKey(std::string_view caller_name) {
  return std::string(game::BulletinNameKey(caller_name));
}

/// The open, locked file, and the records a change has read and rewritten so far.
struct MonthFile::Open {
  pc::RecordFile file;
  uint32_t players = 0;  ///< the player records of the table
  std::map<uint32_t, std::string> changed;
  std::optional<Span> move;

  std::string Get(uint32_t record) const {
    auto at = changed.find(record);
    return at != changed.end() ? at->second : file.Read(record);
  }
  void Put(uint32_t record, std::string bytes) { changed[record] = std::move(bytes); }

  /// The player's record: where it is (or where it would go) and whether he is there.
  struct Place {
    uint32_t record = 0;
    bool found = false;
    bool room = true;
    bool fresh = false;  ///< a record never used before: one more of the table taken
  };
  Place Find(std::string_view key) const;
  /// Records never used before that players took (some removed since).
  uint32_t Taken() const { return GetLittleEndian<uint32_t>(Get(kHeader), kTakenAt); }
  /// Whether a newcomer at `place` would take more than half of the table.
  bool Crowds(const Place& place) const {
    return !place.found && (place.fresh || !place.room) && 2 * (uint64_t{Taken()} + 1) > players;
  }
  /// Calls `each` with every player's record number and bytes, in the table's order.
  void ForEachPlayer(const std::function<void(uint32_t, std::string_view)>& each) const;
  /// Puts the changes into the journal, on the disk, then in place, then empties the journal.
  int Commit();
  /// Finishes a change a killed node left in the journal; drops one torn before it was whole.
  int Recover();
  /// The counts and boards made again from the players' records.
  int Rebuild();
  /// The table made twice as large (`most` records at most), every player
  /// at his place in it by the same probing and the removed ones left out.
  int Grow(uint32_t most);
  /// Cuts off what a growth stopped short left past the table.
  void CutTail();
  int SetStale(bool stale);
  void AddToCount(unsigned day, size_t score, int by);
  /// The player's line put on the day's board and the month's.
  void PostOnBoards(uint32_t record, unsigned day, const PlayerMonth& p);
  /// The month's board as it stands, its lines named.
  std::vector<BoardLine> MonthBoard() const;

 private:
  /// A change's records and span in place, then on the disk.
  int PutInPlace(const Images& images, const std::optional<Span>& span);
};

MonthFile::Open::Place MonthFile::Open::Find(std::string_view key) const {
  const std::string wanted = pc::Fit(key, game::kBulletinNameLength);
  uint64_t at = NameHash(wanted) % players;
  // A removed player's record is passed over by the search, and taken by the next newcomer.
  std::optional<uint32_t> free_record;
  for (uint32_t probes = 0; probes < players; ++probes, at = (at + 1) % players) {
    const uint32_t record = kPlayerFirst + static_cast<uint32_t>(at);
    const std::string bytes = Get(record);
    const uint8_t use = static_cast<uint8_t>(bytes[0]);
    if (use == kEmpty) return free_record ? Place{*free_record, false, true, false} : Place{record, false, true, true};
    if (use == kRemoved && !free_record) free_record = record;
    if (use == kUsed && bytes.compare(kNameAt, game::kBulletinNameLength, wanted) == 0) return {record, true, true};
  }
  return {free_record.value_or(0), false, free_record.has_value()};
}

void MonthFile::Open::ForEachPlayer(const std::function<void(uint32_t, std::string_view)>& each) const {
  for (uint32_t first = 0; first < players; first += kBlock) {
    const std::string block = file.ReadRecords(kPlayerFirst + first, std::min(kBlock, players - first));
    for (size_t k = 0; k * kMonthRecordLength < block.size(); ++k) {
      std::string_view bytes = std::string_view(block).substr(k * kMonthRecordLength, kMonthRecordLength);
      if (static_cast<uint8_t>(bytes[0]) == kUsed) each(kPlayerFirst + first + static_cast<uint32_t>(k), bytes);
    }
    if (block.size() < kBlock * kMonthRecordLength) break;  // the file ends here
  }
}

int MonthFile::Open::PutInPlace(const Images& images, const std::optional<Span>& span) {
  for (const auto& [record, bytes] : images)
    if (int error = file.WriteRecordsUnsynced(record, bytes)) return error;
  for (uint32_t done = 0; span && done < span->count; done += kBlock) {
    const uint32_t count = std::min(kBlock, span->count - done);
    const std::string bytes = file.ReadRecords(span->from + done, count);
    if (bytes.size() != count * kMonthRecordLength) return pc::doserr::kReadFault;
    if (int error = file.WriteRecordsUnsynced(span->to + done, bytes)) return error;
  }
  return file.Sync();
}

int MonthFile::Open::Commit() {
  if (changed.empty() && !move) return pc::doserr::kNone;
  std::string head = Blank(), images;
  head.replace(0, kJournalMagic.size(), kJournalMagic);
  PutLittleEndian(head, kJournalCountAt, static_cast<uint16_t>(changed.size()));
  Images in_place;
  for (const auto& [record, bytes] : changed) {
    PutLittleEndian(head, kJournalNumbersAt + 4 * in_place.size(), record);
    in_place.emplace_back(record, bytes);
    images += bytes;
  }
  if (move) {
    PutLittleEndian(head, kJournalMoveFromAt, move->from);
    PutLittleEndian(head, kJournalMoveCountAt, move->count);
    PutLittleEndian(head, kJournalMoveToAt, move->to);
  }
  head.replace(kJournalSumAt, kJournalSumLength, Checksum(head, images));
  if (int error = file.WriteRecords(kJournalHead, head + images)) return error;
  // From here on, what a failure or a kill leaves undone the journal finishes.
  if (int error = PutInPlace(in_place, move)) return error;
  changed.clear();
  const bool moved = move.has_value();
  move.reset();
  // A journal found again is done again, harmlessly, but for a move whose
  // source is cut away once it is done: that one's end goes on the disk first.
  return moved ? file.WriteRecords(kJournalHead, Blank()) : file.WriteRecordsUnsynced(kJournalHead, Blank());
}

int MonthFile::Open::Recover() {
  const std::string head = file.Read(kJournalHead);
  if (head.compare(0, kJournalMagic.size(), kJournalMagic) != 0) return pc::doserr::kNone;
  const uint16_t count = GetLittleEndian<uint16_t>(head, kJournalCountAt);
  const std::string images = count <= kJournalRoom ? file.ReadRecords(kJournalFirstImage, count) : std::string();
  const bool whole = count <= kJournalRoom && images.size() == count * kMonthRecordLength &&
                     head.compare(kJournalSumAt, kJournalSumLength, Checksum(head, images)) == 0;
  // A journal torn on its way to the disk was never acted on: nothing to finish.
  if (whole) {
    Images in_place;
    for (uint16_t k = 0; k < count; ++k) {
      const uint32_t record = GetLittleEndian<uint32_t>(head, kJournalNumbersAt + 4 * k);
      if (record != kHeader && record < kDayBoardFirst) continue;  // never the journal's own records
      in_place.emplace_back(record, std::string_view(images).substr(k * kMonthRecordLength, kMonthRecordLength));
    }
    const Span span{GetLittleEndian<uint32_t>(head, kJournalMoveFromAt),
                    GetLittleEndian<uint32_t>(head, kJournalMoveCountAt),
                    GetLittleEndian<uint32_t>(head, kJournalMoveToAt)};
    // The file is cut below a span's source only once it was copied whole.
    std::optional<Span> to_copy;
    if (span.count > 0 && span.to >= kDayBoardFirst && uint64_t{span.from} >= uint64_t{span.to} + span.count &&
        file.RecordCount() >= uint64_t{span.from} + span.count - 1)
      to_copy = span;
    if (int error = PutInPlace(in_place, to_copy)) return error;
  }
  return file.WriteRecords(kJournalHead, Blank());
}

void MonthFile::Open::AddToCount(unsigned day, size_t score, int by) {
  auto [record, offset] = CountAt(day, score);
  std::string bytes = Get(record);
  uint32_t count = GetLittleEndian<uint32_t>(bytes, offset);
  PutLittleEndian(bytes, offset, static_cast<uint32_t>(static_cast<int64_t>(count) + by));
  Put(record, std::move(bytes));
}

void MonthFile::Open::PostOnBoards(uint32_t record, unsigned day, const PlayerMonth& p) {
  const uint32_t day_board = kDayBoardFirst + day - 1;
  Put(day_board,
      BoardBytes(PlaceOnBoard(ParseBoard(Get(day_board), false), {record, p.On(day).score, 0}, false), false));
  Put(kMonthBoard, BoardBytes(PlaceOnBoard(ParseBoard(Get(kMonthBoard), true), {record, p.total, p.days}, true), true));
}

std::vector<BoardLine> MonthFile::Open::MonthBoard() const {
  std::vector<BoardLine> board;
  for (const Entry& e : ParseBoard(Get(kMonthBoard), true))
    board.push_back({ParsePlayer(Get(e.player)).name, e.score, e.days, board.size() + 1});
  return board;
}

int MonthFile::Open::SetStale(bool stale) {
  std::string header = file.Read(kHeader);
  header[kStaleAt] = static_cast<char>(stale ? 1 : 0);
  return file.WriteRecords(kHeader, header);
}

int MonthFile::Open::Rebuild() {
  Tally tally;
  ForEachPlayer([&](uint32_t record, std::string_view bytes) { tally.Add(record, ParsePlayer(bytes)); });
  return file.WriteRecords(kDayBoardFirst, tally.Bytes());
}

int MonthFile::Open::Grow(uint32_t most) {
  const uint32_t slots = std::min(most, players * 2);
  // Each player's record in the larger table, found as Find finds it: the
  // record he is in now, by his new one (0 for none).
  std::vector<uint32_t> from(slots, 0);
  uint32_t count = 0;
  ForEachPlayer([&](uint32_t record, std::string_view bytes) {
    uint64_t at = NameHash(bytes.substr(kNameAt, game::kBulletinNameLength)) % slots;
    while (from[at] != 0) at = (at + 1) % slots;
    from[at] = record;
    ++count;
  });
  // The new table, and the boards, whose lines name players by their
  // records, are made past the end of the new table, where nothing is read;
  // the journal then copies them over the old ones. Till it is on the disk,
  // the old table stands as it was.
  const uint32_t made = kPlayerFirst + slots;
  const uint32_t table_made = made + (kPlayerFirst - kDayBoardFirst);
  Tally tally;
  for (uint32_t first = 0; first < slots; first += kBlock) {
    std::string block(std::min(kBlock, slots - first) * kMonthRecordLength, '\0');
    for (uint32_t k = 0; k * kMonthRecordLength < block.size(); ++k) {
      if (from[first + k] == 0) continue;
      const std::string bytes = file.Read(from[first + k]);
      block.replace(k * kMonthRecordLength, kMonthRecordLength, bytes);
      tally.Add(kPlayerFirst + first + k, ParsePlayer(bytes));
    }
    if (int error = file.WriteRecordsUnsynced(table_made + first, block)) return error;
  }
  if (int error = file.WriteRecordsUnsynced(made, tally.Bytes())) return error;
  if (int error = file.Sync()) return error;
  std::string header = Get(kHeader);
  PutLittleEndian(header, kPlayersAt, slots);
  PutLittleEndian(header, kTakenAt, count);
  Put(kHeader, std::move(header));
  move = Span{made, kPlayerFirst + slots - kDayBoardFirst, kDayBoardFirst};
  if (int error = Commit()) return error;
  players = slots;
  CutTail();
  return pc::doserr::kNone;
}

void MonthFile::Open::CutTail() {
  const uint32_t end = kRecordsBeforePlayers + players;
  // Only room is lost where a file cannot be cut (a read-only one): it works as it is.
  if (file.RecordCount() > end) static_cast<void>(file.Cut(end));
}

MonthFile::MonthFile(const pc::DosFiles& files, Month month, uint32_t new_records, uint32_t most_records)
    : files_(files),
      month_(month),
      file_name_(MonthFileName(month)),
      new_records_(std::clamp<uint32_t>(new_records, 1, most_records)),
      most_records_(most_records) {}

bool MonthFile::Exists() const { return files_.Resolve(file_name_).exists; }

int MonthFile::OpenLocked(Open& open, bool create) {
  int error = open.file.Open(files_, file_name_, kMonthRecordLength, false, true);
  if (error == pc::doserr::kFileNotFound && create) {
    std::string header = Blank();
    header.replace(0, kMagic.size(), kMagic);
    PutLittleEndian(header, kFormatAt, kFormat);
    PutLittleEndian(header, kMonthAt, static_cast<uint32_t>(month_.year * 100 + static_cast<int>(month_.month)));
    PutLittleEndian(header, kPlayersAt, new_records_);
    PutLittleEndian(header, kLengthAt, static_cast<uint16_t>(kMonthRecordLength));
    // Every record written, the empty table's too: the file holds no holes.
    const std::string fresh =
        header + std::string((kRecordsBeforePlayers - 1 + new_records_) * kMonthRecordLength, '\0');
    // Of two nodes making it at once, one does; the other opens the one made.
    int made = files_.CreateNewFile(file_name_, fresh);
    if (made != pc::doserr::kNone && made != pc::doserr::kFileExists) return made;
    error = open.file.Open(files_, file_name_, kMonthRecordLength, false, true);
  }
  if (error != pc::doserr::kNone) return error;
  const std::string header = open.file.Read(kHeader);
  open.players = GetLittleEndian<uint32_t>(header, kPlayersAt);
  if (header.compare(0, kMagic.size(), kMagic) != 0 || GetLittleEndian<uint16_t>(header, kFormatAt) != kFormat ||
      GetLittleEndian<uint16_t>(header, kLengthAt) != kMonthRecordLength || open.players == 0 ||
      open.players > kMostPlayerRecords)
    return pc::doserr::kReadFault;
  if (int recovered = open.Recover()) return recovered;
  // A growth the journal finished has the larger table.
  const std::string now = open.file.Read(kHeader);
  open.players = std::clamp(GetLittleEndian<uint32_t>(now, kPlayersAt), open.players, kMostPlayerRecords);
  open.CutTail();
  // A removal killed midway left the counts and boards to be made again.
  if (now[kStaleAt] != 0) {
    if (int rebuilt = open.Rebuild()) return rebuilt;
    return open.SetStale(false);
  }
  return pc::doserr::kNone;
}

std::optional<PlayerMonth> MonthFile::Find(std::string_view name, int* error) {
  if (error) *error = pc::doserr::kNone;
  if (!Exists()) return std::nullopt;
  Open open;
  if (int failed = OpenLocked(open, false)) {
    if (error) *error = failed;
    return std::nullopt;
  }
  Open::Place place = open.Find(PlayerKey(name));
  if (!place.found) return std::nullopt;
  return ParsePlayer(open.Get(place.record));
}

StartOutcome MonthFile::Start(std::string_view name, unsigned day, bool rules_seen,
                              std::optional<PlayerMonth>* found, int* error) {
  *error = pc::doserr::kNone;
  Open open;
  if ((*error = OpenLocked(open, true))) return StartOutcome::kFailed;
  const std::string key = PlayerKey(name);
  Open::Place place = open.Find(key);
  if (open.Crowds(place) && open.players < most_records_) {
    // A growth that fails leaves the file as it was, or its journal for the next opener.
    if ((*error = open.Grow(most_records_))) return StartOutcome::kFailed;
    place = open.Find(key);
  }
  if (!place.room) return StartOutcome::kNoRoom;
  PlayerMonth p;
  if (place.found) p = ParsePlayer(open.Get(place.record));
  p.name = pc::Fit(key, game::kBulletinNameLength);
  if (place.found && p.On(day).attempt != Attempt::kNone) {
    if (found) *found = p;
    return StartOutcome::kAlreadyPlayed;
  }
  p.day[day - 1] = {0, Attempt::kStarted};
  p.days += 1;
  p.rules_seen = p.rules_seen || rules_seen;
  open.Put(place.record, PlayerBytes(p));
  if (place.fresh) {
    std::string header = open.Get(kHeader);
    PutLittleEndian(header, kTakenAt, open.Taken() + 1);
    open.Put(kHeader, std::move(header));
  }
  open.AddToCount(day, 0, 1);
  open.PostOnBoards(place.record, day, p);
  if ((*error = open.Commit())) return StartOutcome::kFailed;
  return StartOutcome::kStarted;
}

int MonthFile::Record(std::string_view name, unsigned day, uint16_t score, bool finished) {
  Open open;
  if (int error = OpenLocked(open, false)) return error;
  Open::Place place = open.Find(PlayerKey(name));
  if (!place.found) return pc::doserr::kNone;  // removed by the sysop meanwhile: nothing to keep
  PlayerMonth p = ParsePlayer(open.Get(place.record));
  PlayerMonth::DayResult& result = p.day[day - 1];
  if (result.attempt == Attempt::kNone) return pc::doserr::kNone;
  const uint16_t old = result.score;
  result.score = std::max(old, std::min<uint16_t>(score, kMostDayScore));
  if (finished) result.attempt = Attempt::kFinished;
  p.total += result.score - old;
  open.Put(place.record, PlayerBytes(p));
  open.AddToCount(day, old, -1);
  open.AddToCount(day, result.score, 1);
  open.PostOnBoards(place.record, day, p);
  return open.Commit();
}

int MonthFile::ReadBoards(unsigned day, std::string_view name, Boards& boards) {
  boards = {};
  if (!Exists()) return pc::doserr::kNone;
  Open open;
  if (int error = OpenLocked(open, false)) return error;
  // Players above each score, from the day's counts: a place without a sort.
  std::vector<uint32_t> counts(kScoreValues);
  const std::string count_bytes = open.file.ReadRecords(CountAt(day, 0).first, kCountRecordsPerDay);
  for (size_t v = 0; v < kScoreValues && v * 4 + 4 <= count_bytes.size(); ++v)
    counts[v] = GetLittleEndian<uint32_t>(count_bytes, v * 4);
  auto place_of = [&](uint32_t score) {
    size_t above = 0;
    for (size_t v = std::min<size_t>(score, kScoreValues - 1) + 1; v < kScoreValues; ++v) above += counts[v];
    return above + 1;
  };
  for (uint32_t c : counts) boards.players_today += c;
  for (const Entry& e : ParseBoard(open.Get(kDayBoardFirst + day - 1), false))
    boards.today.push_back({ParsePlayer(open.Get(e.player)).name, e.score, 0, place_of(e.score)});
  Open::Place own = open.Find(PlayerKey(name));
  if (own.found) {
    PlayerMonth p = ParsePlayer(open.Get(own.record));
    if (p.On(day).attempt != Attempt::kNone) boards.own = BoardLine{p.name, p.On(day).score, 0, place_of(p.On(day).score)};
  }
  boards.month = open.MonthBoard();
  return pc::doserr::kNone;
}

int MonthFile::ReadMonthBoard(std::vector<BoardLine>& board) {
  board.clear();
  if (!Exists()) return pc::doserr::kNone;
  Open open;
  if (int error = OpenLocked(open, false)) return error;
  board = open.MonthBoard();
  return pc::doserr::kNone;
}

int MonthFile::ReadPlayers(std::vector<PlayerMonth>& players) {
  players.clear();
  if (!Exists()) return pc::doserr::kNone;
  Open open;
  if (int error = OpenLocked(open, false)) return error;
  open.ForEachPlayer([&](uint32_t, std::string_view bytes) { players.push_back(ParsePlayer(bytes)); });
  return pc::doserr::kNone;
}

int MonthFile::Remove(std::string_view name, bool& removed) {
  removed = false;
  if (!Exists()) return pc::doserr::kNone;
  Open open;
  if (int error = OpenLocked(open, false)) return error;
  Open::Place place = open.Find(PlayerKey(name));
  if (!place.found) return pc::doserr::kNone;
  // Marked first: a kill before the counts and boards are whole again has
  // the next opener make them again.
  if (int error = open.SetStale(true)) return error;
  std::string gone = open.Get(place.record);
  gone[0] = static_cast<char>(kRemoved);  // the probe goes on past it
  if (int error = open.file.WriteRecords(place.record, gone)) return error;
  removed = true;
  if (int error = open.Rebuild()) return error;
  return open.SetStale(false);
}

}  // namespace daily
