#pragma once
// The winners bulletin "Lorvo.Win": one 43-byte record per player, in the order
// players first appeared: the name (25 characters, space-filled), the total
// score (an IEEE double, little-endian) and the date of the last update.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/text.h"

namespace pc {
class DosFiles;
}

namespace game {

inline constexpr const char* kBulletinFileName = "Lorvo.Win";
inline constexpr size_t kBulletinRecordLength = 43;
inline constexpr size_t kBulletinNameLength = 25;
inline constexpr size_t kBulletinDateLength = 10;
/// How many of the highest totals the listing shows.
inline constexpr size_t kBulletinListed = 100;
/// The column (from 1) at which every listing line starts.
inline constexpr int kBulletinListingColumn = 15;
/// The row of stars under the listing's title.
inline constexpr size_t kBulletinRuleWidth = 54;

/// The listing's heading as the door shows it without a sysop's words: the
/// BBS name and the title, for the bulletin of that date.
std::string BulletinHeading(const std::string& bbs_name, const std::string& date);

/// One record of the bulletin.
struct BulletinRecord {
  std::string name;  ///< 25 characters as stored, trailing spaces included
  double score = 0;  ///< the player's total
  std::string date;  ///< MM-DD-YYYY of the last update
};

/// The record's 43 bytes: the name cut or space-filled to 25 characters, the
/// score's eight bytes little-endian, the date cut or space-filled to 10.
std::string BulletinRecordBytes(const BulletinRecord& record);
BulletinRecord ParseBulletinRecord(std::string_view bytes);

/// Calls `each(position, record)` for every whole record of the bytes, in file
/// order, the first at `first_position`, while it returns true; a record cut
/// short at the end is not given. False when `each` stopped the walk.
template <typename Each>
bool ForEachBulletinRecord(std::string_view bytes, Each each, size_t first_position = 0) {
  for (size_t at = 0; bytes.size() - at >= kBulletinRecordLength; at += kBulletinRecordLength)
    if (!each(first_position + at / kBulletinRecordLength, bytes.substr(at, kBulletinRecordLength))) return false;
  return true;
}

/// Every whole record of the bytes, in file order.
std::vector<BulletinRecord> ParseBulletinRecords(std::string_view bytes);

/// A record and its place in the ranking, from 1.
struct RankedRecord {
  BulletinRecord record;
  size_t place = 0;
};

/// What callers are shown of the bulletin.
struct BulletinListing {
  /// The highest totals, at most kBulletinListed, highest first, equal totals
  /// in file order.
  std::vector<RankedRecord> highest;
  /// The caller's own record with his place, when he has one.
  std::optional<RankedRecord> own;
  /// Records in the file.
  size_t count = 0;
};

/// Ranks records given one by one in file order, keeping only the highest, so
/// that a bulletin of any size costs the same memory. The order is by total,
/// highest first, then by place in the file: equal totals stand in file order
/// (and a total that is not a number counts as the lowest).
class BulletinRanking {
 public:
  /// `own_position` (from 0) and `own_score`: the caller's record, when he has
  /// one, whose place is counted.
  explicit BulletinRanking(std::optional<size_t> own_position = std::nullopt, double own_score = 0,
                           size_t listed = kBulletinListed);
  /// A ranking in which the caller's record `own` is still to be placed: in
  /// place of the record AddOwn() is called for, or after the last one, so
  /// that the file is ranked as it will be in the same walk that finds him.
  static BulletinRanking WithOwnToCome(BulletinRecord own, size_t listed = kBulletinListed);
  /// The next record in file order.
  void Add(const BulletinRecord& record);
  /// The next record as the file holds it, 43 bytes: read whole only when kept.
  void AddBytes(std::string_view bytes);
  /// The caller's record, in place of the next record of the file.
  void AddOwn();
  BulletinListing Finish();

 private:
  struct Entry {
    BulletinRecord record;
    double key;
    size_t position;
  };
  /// Takes the next record's place in the file and counts it against the
  /// caller's; true when it is to be kept (listed so far, or the caller's).
  bool Next(double key, size_t& position);
  void Keep(BulletinRecord record, double key, size_t position);
  /// The heap's order: true when `a` ranks before `b`.
  static bool EntryAhead(const Entry& a, const Entry& b);

  std::vector<Entry> kept_;  ///< a heap whose top is the lowest kept
  size_t listed_;
  std::optional<size_t> own_position_;
  double own_key_;
  std::optional<BulletinRecord> own_;
  /// The caller's record while it is still to be placed (WithOwnToCome).
  std::optional<BulletinRecord> own_to_come_;
  size_t ahead_of_own_ = 0;
  size_t count_ = 0;
};

/// The listing of records in file order; `own` is where the caller's record
/// stands (from 0), when he has one.
BulletinListing RankBulletin(const std::vector<BulletinRecord>& records, std::optional<size_t> own,
                             size_t listed = kBulletinListed);

/// A name as the bulletin tells players apart: cut to the name field, the
/// spaces around it aside; case counts.
std::string_view BulletinNameKey(std::string_view name);

/// Puts `mine` in the table in place of the first record whose name has the
/// same BulletinNameKey as its own, or after the last record when none is.
/// Returns where it stands (from 0).
size_t PlaceScore(std::vector<BulletinRecord>& table, const BulletinRecord& mine);

/// Stores the total as the caller's score (adding a record when the caller has
/// none) and returns the listing. The file is locked from the search to the
/// last read, so that two nodes posting at once both keep their update. A
/// partial record at the end of the file is not read; a new record takes its
/// place. A bulletin that does not exist yet is made whole with the caller's
/// record. The file is read a block at a time: memory stays the same whatever
/// its size.
///
/// When the record cannot be written (a full disk, a read-only file), the file
/// stays as it was, the listing is of what it holds, and `error` (when given)
/// gets the DOS error.
BulletinListing StoreScore(const pc::DosFiles& files, const std::string& file_name, const std::string& caller_name,
                           double total, const std::string& date, int* error = nullptr);

/// The listing of the bulletin as it stands, the caller's own record found by
/// his name, without storing anything.
BulletinListing ReadListing(const pc::DosFiles& files, const std::string& file_name, const std::string& caller_name);

/// Every record of the bulletin, in file order, without storing anything.
std::vector<BulletinRecord> ReadBulletin(const pc::DosFiles& files, const std::string& file_name);

/// A stored name as the game shows it to callers (pc::ShownName): what one
/// caller put in his name cannot act on another caller's terminal.
using pc::ShownName;

/// A listing line as callers see it from column 15: the name as stored (its
/// control codes shown as "?"), three spaces and the score's number text.
std::string BulletinLine(const BulletinRecord& record);

/// Why the bytes are not a bulletin the door wrote, or empty when they are:
/// whole 43-byte records, each with a finite score and an MM-DD-YYYY date.
[[nodiscard]] std::string BulletinFault(std::string_view bytes);

}  // namespace game
