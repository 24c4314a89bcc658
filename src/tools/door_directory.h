#pragma once
// The door's directory as the sysop keeps it: the winners bulletin and the
// player files, read and changed under the door's own locks (a player file
// before the bulletin, as a closing door takes them), so that it is safe
// while nodes play. Every change goes to a new file beside the old one that
// is then renamed over it; a door that waited for the lock meanwhile finds
// the new file.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "game/bulletin.h"
#include "pc/dos_files.h"
#include "tools/board_page.h"

namespace tools {

/// One player file, as the door wrote it.
struct PlayerEntry {
  std::string file;   ///< its name in the directory
  std::string name;   ///< record 1
  std::string date;   ///< record 2
  std::string total;  ///< record 3, trimmed; empty before a first closing
};

/// The files a removal works from, as read under the door's locks.
struct RemovalFacts {
  /// The name as the sysop gave it.
  std::string name;
  bool with_player_file = false;
  /// The player file the door has him play from (as the directory names it);
  /// empty when not asked for or when every name beside his usual one is
  /// taken by other files.
  std::string player_file;
  /// Its bytes; nullopt when there is no such file.
  std::optional<std::string> player_bytes;
  /// The bulletin's bytes (whole records); empty when there is none.
  std::string bulletin;
  /// Why the bulletin could not be read or is no bulletin; empty when it is one or there is none.
  std::string bulletin_refused;
};

/// What a removal comes to. Working it out changes nothing.
struct RemovalPlan {
  /// Why nothing may change, for the sysop; empty when the plan may go ahead.
  std::string refused;
  /// The name's records on the bulletin: how many, and the bulletin without
  /// them (written only when there were any).
  size_t removed = 0;
  std::string kept;
  /// True when the player file goes.
  bool remove_player_file = false;
  /// Told once the bulletin is written; once all is done.
  std::string records_note;
  std::string player_note;
};

/// The plan for the facts; `utf8` as for DoorDirectory.
[[nodiscard]] RemovalPlan PlanRemoval(const RemovalFacts& facts, bool utf8);

class DoorDirectory {
 public:
  /// `utf8`: the sysop's terminal takes UTF-8 (else the PC's characters go
  /// out as ASCII look-alikes); `today` is MM-DD-YYYY.
  DoorDirectory(std::string path, bool utf8, std::string today);
  /// The same on a file system the caller keeps alive (a test's).
  DoorDirectory(pc::FileSystem& file_system, std::string path, bool utf8, std::string today);

  /// Finishes a reset of the season that an interrupted run left, before
  /// any other command looks at the files; says so on `err`. 1 when one is
  /// left that cannot be finished.
  int FinishLeftReset(std::ostream& err) const;

  /// The bulletin as callers see it, every record ranked highest first
  /// (equal totals in file order); or as CSV (rank, name, total, date).
  [[nodiscard]] int ShowBulletin(bool csv, std::ostream& out, std::ostream& err) const;
  /// The same ranking as a page (for --html and --json); nullopt when the
  /// bulletin cannot be read (told on `err`).
  [[nodiscard]] std::optional<Page> BulletinPage(std::ostream& err) const;
  /// Takes the records of the name out of the bulletin and, when asked, his
  /// player file away (the one the door has him play from, which may be a
  /// name beside the usual one): refused, with nothing changed, when the
  /// player file is not his alone.
  [[nodiscard]] int RemovePlayer(const std::string& name, bool with_player_file, std::ostream& out,
                                 std::ostream& err) const;
  /// A new season: the bulletin kept beside itself as Lorvo.Win.YYYY-MM-DD,
  /// then emptied, and every player's total back to 0 (so that nobody's old
  /// total comes back at his next visit), marked while it runs so that a
  /// run killed part way is finished by the next (game::ResetSeason).
  [[nodiscard]] int ResetBulletin(std::ostream& out, std::ostream& err) const;
  /// Every player file, those beside a usual name included: its name,
  /// player, last visit and total, and the other names on the bulletin that
  /// play from it, each name's file chosen as the door chooses it.
  [[nodiscard]] int ListPlayers(std::ostream& out, std::ostream& err) const;

 private:
  /// The directory's player files, sorted by name; other .DAT files are told
  /// on `err`. Nothing when the directory cannot be read.
  [[nodiscard]] std::optional<std::vector<PlayerEntry>> PlayerFiles(std::ostream& err) const;
  /// Every record of the bulletin ranked as the door ranks them, read under its lock; nullopt
  /// when it cannot be read (told on `err`).
  std::optional<game::BulletinListing> RankedBulletin(std::ostream& err) const;
  /// A CP437 line out on the sysop's terminal.
  void Line(std::ostream& out, const std::string& cp437) const;
  /// The BBS name the door shows over the bulletin: line 2 of the door's
  /// DOORCONF.CFG in the directory; empty without one.
  std::string BbsName() const;

  pc::DosFiles files_;
  bool utf8_;
  std::string today_;
};

/// A CSV field: quoted when it must be, and kept from being read as a
/// formula by a spreadsheet (a name starting with =, +, - or @ gets a ').
std::string CsvField(const std::string& utf8);

}  // namespace tools
