#pragma once
// The player file: one small file per player, named from his name, of 128-byte
// records each holding one text (a 16-bit little-endian length, the text, zero
// filler). Record 1 is the name, record 2 the date of the last visit, record 3
// the total score as number text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_files.h"
#include "pc/record_file.h"

namespace game {

/// Bytes in one player-file record, and the most text one can hold.
inline constexpr size_t kPlayerRecordLength = 128;
inline constexpr size_t kPlayerTextRoom = kPlayerRecordLength - 2;

/// The player file's name: the first three and the last two characters of the
/// name, then ".DAT". A character that would take the name out of the current
/// directory or that DOS does not allow in a name becomes "_"; an empty name
/// gives "_.DAT".
std::string PlayerFileName(const std::string& name);

/// The most names beside a player file that are tried.
inline constexpr int kNamesBeside = 9;

/// A name beside the caller's player file, for when that one cannot be his:
/// PlayerFileName's part before ".DAT", "~" and the digit `n` (1 to 9), then
/// ".DAT" (JOHTH~1.DAT). No caller's name gives it through PlayerFileName: the
/// parts that one makes are 1, 2, 4 or 5 characters long, a 4-character one
/// being two characters twice (ALAL); these are 3, 4, 6 or 7 long, and a
/// 4-character one ends in "~" and a digit.
std::string PlayerFileNameBeside(const std::string& name, int n);

/// Why the bytes cannot be a player file as the door writes one, or empty
/// when they can: a whole number of records, at least one, the first holding
/// a text that fits it (a length of at most 126). The text's bytes, the
/// filler and the later records are not looked at: names carry any byte, and
/// files from older versions hold other filler. The door and the sysop's
/// tool both go by this.
[[nodiscard]] std::string PlayerFileFault(std::string_view bytes);
/// True when PlayerFileFault finds nothing.
bool IsPlayerFileBytes(std::string_view bytes);

/// The largest file taken for a player file (the door writes three records).
inline constexpr size_t kPlayerFileReadLimit = 64 * 1024;

/// The player file a caller plays from, and why it is not the usual one.
struct PlayerFileChoice {
  std::string file;     ///< empty when every name beside was taken too
  /// The first existing file found not to be a player file, when the caller
  /// is made a newcomer beside it (or plays without a file).
  std::string refused;
};

/// PlayerFileName for the caller, unless that names `reserved` (the question
/// file, in any case) or an existing file that is not a player file; then the
/// first name beside it that is absent or a player file. A file that cannot be
/// read is taken as the caller's, as the door cannot tell.
PlayerFileChoice ChoosePlayerFile(const pc::DosFiles& files, const std::string& name, std::string_view reserved);

/// A record's 128 bytes for a text (cut to the room a record has).
std::string PlayerRecordBytes(const std::string& text);
/// The text a record's bytes hold; a length past the record reads what fits.
std::string PlayerRecordText(const std::string& bytes);

/// True for a date as the door writes it, MM-DD-YYYY.
bool IsDate(std::string_view text);

/// An open player file.
class PlayerFile {
 public:
  /// Opens the player file (creating it when asked). Returns the DOS error.
  [[nodiscard]] int Open(const pc::DosFiles& files, const std::string& file_name, bool create = false,
                         bool exclusive_lock = false);
  /// Creates the file with record 1 = name and record 2 = date and leaves it
  /// open so that the records can be read back. The file appears whole or not
  /// at all; one that another node made meanwhile is opened as it is. Returns
  /// the DOS error.
  [[nodiscard]] int CreatePlayerFile(const pc::DosFiles& files, const std::string& file_name, const std::string& name,
                                     const std::string& date);
  /// Opens the file under its lock for its total to be read and posted: a
  /// reset of the season that a killed run left unfinished is finished first
  /// (this file let go meanwhile, as the reset takes every player file before
  /// the bulletin), so that no total from before it is posted. `date` names
  /// the bulletin's copy if the reset's mark names none. Returns the DOS
  /// error.
  [[nodiscard]] int OpenToPost(const pc::DosFiles& files, const std::string& file_name, const std::string& date);
  /// The text of record k; empty for a record beyond the end of the file.
  std::string ReadPlayerRecord(uint32_t k) const;
  /// Writes records from `first` on, one text each, in one write, so that
  /// nothing can part them. Returns the DOS error.
  [[nodiscard]] int WritePlayerRecords(uint32_t first, const std::vector<std::string>& texts);
  void Close() { file_.Close(); }
  bool is_open() const { return file_.is_open(); }

 private:
  pc::RecordFile file_;
};

/// Adds a visit's score to the total in record 3 and writes the date as record
/// 2, both in one write, holding the file locked throughout so that another node's update of the
/// same file waits. `post`, when given, runs with the total before the lock
/// goes, so that nodes closing for the same player post their totals in the
/// order they added them; it must not wait for the caller's line (store, do
/// not show). Returns the total the file holds afterwards (never negative).
///
/// Nothing is half-done: when the records cannot be written (a full disk, a
/// read-only file) the file keeps its old date and total, the total stays as stored,
/// and `error` (when given) gets the DOS error before `post` runs. A file that
/// is gone is made anew, whole, with `name` as record 1; when that cannot be
/// done either, `post` does not run and 0 is returned.
float AddToPlayerTotal(const pc::DosFiles& files, const std::string& file_name, const std::string& name,
                       float visit_score, const std::string& date,
                       const std::function<void(float total)>& post = {}, int* error = nullptr);

}  // namespace game
