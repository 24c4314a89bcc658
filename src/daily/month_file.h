#pragma once
// A month's results of the daily challenge: one file of fixed 128-byte
// records (docs/daily-files.md): a header, a journal, each day's top ten, the
// month's top ten, each day's count of players by score, and one record per
// player found by a hash of his name (open addressing), so that a game's
// cost is the same for 10 players or 100,000 and nothing is ever sorted whole.
//
// Every operation opens the file under its exclusive lock, first finishes
// what a node killed midway left in the journal, and closes it again: the
// file is never held while anything is shown. A change of several records
// goes into the journal first, on the disk, then into place, so that a kill
// at any point leaves either the change whole or nothing of it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/day.h"

namespace pc {
class DosFiles;
class RecordFile;
}  // namespace pc

namespace daily {

inline constexpr size_t kMonthRecordLength = 128;
/// The records before the players' table: the header, the journal, the
/// boards and the days' counts of players by score.
inline constexpr uint32_t kRecordsBeforePlayers = 631;
/// Player records a new month's file has room for. The table is doubled
/// (every player moved to his place in the larger one) when more than half
/// of it would be taken, so the file grows with the month's players.
inline constexpr uint32_t kFirstPlayerRecords = 64;
/// The most player records a month's file is grown to: room for two million
/// players, at 512 MB.
inline constexpr uint32_t kMostPlayerRecords = 1u << 22;
/// How many players a board shows.
inline constexpr size_t kBoardPlaces = 10;
/// Days a month's file has room for.
inline constexpr unsigned kDaysInFile = 31;

/// The results file of a month: LDyyyymm.DAT.
std::string MonthFileName(const Month& month);

/// Where a player's attempt of a day stands.
enum class Attempt : uint8_t {
  kNone = 0,      ///< not played
  kStarted = 1,   ///< begun: the first question was shown; the score is so far
  kFinished = 2,  ///< played to the end
};

/// One player's month.
struct PlayerMonth {
  std::string name;      ///< the name as the boards tell players apart, cut to 25
  bool rules_seen = false;
  uint32_t total = 0;    ///< the sum of his days' scores
  unsigned days = 0;     ///< the days he played
  struct DayResult {
    uint16_t score = 0;
    Attempt attempt = Attempt::kNone;
  };
  std::array<DayResult, kDaysInFile> day{};
  const DayResult& On(unsigned day_of_month) const { return day[day_of_month - 1]; }
};

/// A line of a board.
struct BoardLine {
  std::string name;
  uint32_t score = 0;  ///< the day's score, or the month's total
  unsigned days = 0;   ///< the month's board: days played
  size_t place = 0;    ///< from 1; equal scores share a place on the day's board
  std::string tag;     ///< on a league's boards, the player's board; empty on the board's own
};

/// What a day's game shows at its end.
struct Boards {
  std::vector<BoardLine> today;    ///< the day's top ten, highest first
  std::optional<BoardLine> own;    ///< the caller's line on the day, with his place
  size_t players_today = 0;
  std::vector<BoardLine> month;    ///< the month's top ten
};

/// How an attempt's start came out.
enum class StartOutcome {
  kStarted,        ///< recorded: the game may begin
  kAlreadyPlayed,  ///< he has an attempt for the day (maybe going on at another node)
  kNoRoom,         ///< the month's file has no room for another player
  kFailed,         ///< the file could not be read or written (the error says why)
};

class MonthFile {
 public:
  /// `new_records` is the room for players a file made now gets, and
  /// `most_records` the most its table is grown to.
  MonthFile(const pc::DosFiles& files, Month month, uint32_t new_records = kFirstPlayerRecords,
            uint32_t most_records = kMostPlayerRecords);

  /// The player's month as it stands; nullopt when he has none (or the file
  /// could not be read: `error` says which).
  std::optional<PlayerMonth> Find(std::string_view name, int* error = nullptr);
  /// Records the start of his attempt on the day, score 0, unless he has one:
  /// then `found` gets his month. `rules_seen` is kept with him. A newcomer
  /// who would take more than half of the players' table has it doubled first.
  StartOutcome Start(std::string_view name, unsigned day, bool rules_seen, std::optional<PlayerMonth>* found,
                     int* error);
  /// His score on the day so far, or at the end (`finished`). Returns the DOS error.
  int Record(std::string_view name, unsigned day, uint16_t score, bool finished);
  /// The day's board with the caller's own line, and the month's board.
  int ReadBoards(unsigned day, std::string_view name, Boards& boards);
  /// The month's board alone (last month's, at the end of a game).
  int ReadMonthBoard(std::vector<BoardLine>& board);
  /// Every player of the month, in the file's order.
  int ReadPlayers(std::vector<PlayerMonth>& players);
  /// Removes the player from the month; the boards and counts are made again
  /// without him. `removed` tells whether he was there.
  int Remove(std::string_view name, bool& removed);

  const std::string& file_name() const { return file_name_; }
  /// Whether the file exists (without opening it).
  bool Exists() const;

 private:
  struct Open;
  int OpenLocked(Open& open, bool create);

  const pc::DosFiles& files_;
  Month month_;
  std::string file_name_;
  uint32_t new_records_;
  uint32_t most_records_;
};

/// The name as the daily boards tell players apart: the bulletin's rule, cut
/// to 25 characters.
std::string PlayerKey(std::string_view caller_name);

}  // namespace daily
