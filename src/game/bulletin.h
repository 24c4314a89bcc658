#pragma once
// The winners bulletin "Lorvo.Win": one 43-byte record per player, in the order
// players first appeared: the name (25 characters, space-filled), the total
// score (an IEEE double, little-endian) and the date of the last update.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class DosFiles;
}

namespace game {

inline constexpr const char* kBulletinFileName = "Lorvo.Win";
inline constexpr size_t kBulletinRecordLength = 43;
inline constexpr size_t kBulletinNameLength = 25;
inline constexpr size_t kBulletinDateLength = 10;

/// One record of the bulletin.
struct BulletinRecord {
  std::string name;  ///< 25 characters as stored, trailing spaces included
  double score = 0;  ///< the player's total
  std::string date;  ///< MM-DD-YYYY of the last update
};

/// The record's 43 bytes: the name cut or space-filled to 25 characters, the
/// score's eight bytes little-endian, the date cut or space-filled to 10.
std::string BulletinRecordBytes(const BulletinRecord& record);
BulletinRecord ParseBulletinRecord(const std::string& bytes);

/// Puts `mine` in the table in place of the first record whose name, blanks
/// around it aside, is the same as its own, or after the last record when none
/// is. Returns where it stands (from 0).
size_t PlaceScore(std::vector<BulletinRecord>& table, const BulletinRecord& mine);

/// Stores the total as the caller's score (adding a record when the caller has
/// none) and returns every record, in file order. The file is locked from the
/// search to the last read, so that two nodes posting at once both keep their
/// update. A partial record at the end of the file is not read; a new record
/// takes its place. A bulletin that does not exist yet is made whole with the
/// caller's record.
///
/// When the record cannot be written (a full disk, a read-only file), the file
/// stays as it was, the records returned are what it holds, and `error` (when
/// given) gets the DOS error.
std::vector<BulletinRecord> StoreScore(const pc::DosFiles& files, const std::string& file_name,
                                       const std::string& caller_name, double total, const std::string& date,
                                       int* error = nullptr);

/// Every record of the bulletin, in file order, without storing anything.
std::vector<BulletinRecord> ReadBulletin(const pc::DosFiles& files, const std::string& file_name);

/// A stored name as the game shows it to callers: each control code (0-31,
/// 127) becomes "?", so that what one caller put in his name cannot act on
/// another caller's terminal.
std::string ShownName(std::string name);

/// Orders the records highest score first by exchange passes, which keep
/// equal scores in file order.
void SortHighestFirst(std::vector<BulletinRecord>& table);

/// A listing line as callers see it from column 15: the name as stored (its
/// control codes shown as "?"), three spaces and the score's number text.
std::string BulletinLine(const BulletinRecord& record);

/// Why the bytes are not a bulletin the door wrote, or empty when they are:
/// whole 43-byte records, each with a finite score and an MM-DD-YYYY date.
std::string BulletinFault(std::string_view bytes);

}  // namespace game
