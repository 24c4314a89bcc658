#pragma once
// A board for tests of the built door: a directory with DOORCONF.CFG, a drop
// file for a caller on COM1 and easy questions (or a copy of a bundled
// sample), the door started there with the caller on a line, the game files
// a test seeds, and what the door leaves in them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "door_process.h"
#include "harness.h"

namespace testing_support {

/// Runs a shell command and returns what it printed.
std::string Shell(const std::string& command);

/// Lines of a DOS text file (CR LF ends).
std::vector<std::string> TextLines(const std::string& text);

/// Questions 1 to 199 whose right choice is always 1, and record 200.
std::string EasyQuestions();
/// Question 1 alone (right choice 1) and record 200, its question, choices and
/// answer each `length` characters long: a caller who types wrong replies
/// ahead and reads nothing soon has more to come than every buffer on the way
/// to him holds (the driver's ring, the line's, the kernel's).
std::string LongQuestions(size_t length = 4000);

/// Today's date as the door writes it, MM-DD-YYYY.
std::string Today();
/// The bytes with yesterday's, today's and tomorrow's date each made
/// "<today>", so that a visit that ran across midnight (on the fast clock,
/// into the test's tomorrow) compares equal to what was expected of it.
std::string MaskRecentDates(std::string bytes);

/// The files of JANE CALLER, the board's caller.
inline constexpr char kPlayerFile[] = "JANER.DAT";
inline constexpr char kBulletin[] = "Lorvo.Win";
/// The date of the seeded files' last update.
inline constexpr char kLongAgo[] = "01-01-2000";

/// A board directory with a caller on COM1 at 38400: DOORCONF.CFG, the drop
/// file (DOOR.SYS, or PCBOARD.SYS of PCBoard 14), questions whose answer is
/// always 1.
class Board {
 public:
  enum class Drop { kDoorSys, kPcboard14 };
  explicit Board(const std::string& caller = "JANE CALLER", Drop drop = Drop::kDoorSys);

  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
  const std::string& path() const { return dir.path(); }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
  /// The file's bytes, or "(absent)" when there is none.
  std::string ReadOrAbsent(const std::string& name) const {
    return FileExistsOnHost(Path(name)) ? Read(name) : "(absent)";
  }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(Path(name), bytes); }
  /// Line `number` (from 1) of DOOR.SYS.
  std::string DropFileLine(int number) const;
  /// Every file but the drop file, with its bytes.
  std::map<std::string, std::string> GameFiles() const;

  /// The drop file as written before the visit.
  std::string drop_before;
  std::string drop_name;
  TempDir dir;
};

/// A BBS directory holding a bundled sample (examples/...) and the shipped questions.
class SampleBbs {
 public:
  explicit SampleBbs(const std::string& example = "local");
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

/// The line a caller is on: a socket pair as stdio, a telnet connection
/// through listen:, or a pty as stdio.
enum class LineKind { kSocket, kTelnet, kPty };

/// The door started in the board with a caller on COM1 on a line of the
/// given kind; `buffer` (socket pairs) makes the kernel's buffers that small.
struct Call {
  Call(const Board& board, LineKind kind, int buffer = 0, DoorOptions options = {});
  /// The door started in `dir` with a caller on a socket pair as its stdio.
  Call(const std::string& dir, DoorOptions options);
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<Caller> caller;

 private:
  /// Starts the door with `door_end` as its stdio and the caller on `caller_end`.
  void OnStdio(const std::string& dir, int door_end, int caller_end, DoorOptions options);
};

/// The game files a test starts from.
struct Seed {
  std::string player;
  std::string bulletin;
};

/// JANE CALLER's player file with 120 points, and a bulletin of OTHER ONE
/// (50), JANE CALLER (120) and `extra` more players (a long listing).
Seed SeedReturningPlayer(const Board& board, int extra = 0);

/// No file the door writes beside another (NAME.lvtmp...) is left in the board.
void ExpectNothingLeftBeside(const Board& board);

/// One node of a board in `dir`: FOLDER.CFG names FOLDER\DOOR.SYS, the node's own drop file.
void SetUpNode(const std::string& dir, const std::string& folder, const DoorSysCall& call);

/// A whole visit of the board's caller: he answers one question right (10
/// points) and quits, then leaves; `new_player` waits for the new player's
/// greeting first.
void PlayToTheEnd(Caller& c, bool new_player);

/// With LongQuestions: at the start prompt, Enter and eight replies " " typed
/// ahead (each shows the question again, without a pause), and nothing read
/// from then on: the nine showings are far more than the buffers hold, so the
/// door's output backs up and waits.
void SkipsAhead(Caller& c);

}  // namespace testing_support
