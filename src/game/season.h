#pragma once
// A new season: the winners bulletin kept under a dated name, then emptied,
// and every player's total set back to 0. It changes many files, so it is
// marked first: "Lorvo.Win.reset" beside the bulletin, naming the kept copy,
// is on the disk before anything else changes and goes once all is done. A
// run killed in between leaves the mark, and whoever comes next (the sysop's
// tool, or a door about to post a total) finishes the reset before anything
// else, so that no total from before the reset reaches the new season. The
// player files and the bulletin keep their formats: the mark is all that is
// new.
//
// A reset holds every player file locked, then the bulletin, the order in
// which a closing door takes its own player file and the bulletin: neither
// can wait on the other, and no door posts while a reset runs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos_files.h"

namespace game {

/// The mark of a reset under way, in the door's directory.
inline constexpr const char* kResetMarkName = "Lorvo.Win.reset";

/// What a reset did, or why it did not.
struct ResetOutcome {
  int error = pc::doserr::kNone;  ///< the DOS error that stopped it before the mark went
  std::string failure;            ///< that stop in words for the sysop; empty when it went through
  std::string copy;               ///< the name the bulletin was kept under
  size_t records = 0;             ///< the records kept
  size_t totals_reset = 0;        ///< player files whose total is 0 now
  /// Each player file whose total could not be set back, and why.
  std::vector<std::pair<std::string, std::string>> not_reset;
  /// Why the mark may still be there once the reset is done (the next run
  /// or door would reset the season again); empty when it went.
  std::string mark_stays;
};

/// The names of the files in the door's directory that may be player files
/// (*.DAT other than the question file, plain files), sorted; nullopt when the
/// directory cannot be read.
std::optional<std::vector<std::string>> PlayerFileCandidates(const pc::DosFiles& files);

/// True when the mark of an unfinished reset is there.
bool ResetMarked(const pc::DosFiles& files);

/// A new season on `date` (MM-DD-YYYY): the bulletin kept as
/// Lorvo.Win.YYYY-MM-DD (.2, .3... when taken), emptied, and each of
/// `players` (from PlayerFileCandidates) set back to 0; a reset left
/// unfinished is finished instead. Nothing changes when the files cannot all
/// be locked, the bulletin is missing or is not one.
ResetOutcome ResetSeason(const pc::DosFiles& files, const std::vector<std::string>& players, const std::string& date);

/// Finishes a reset that a killed run left: nullopt when no mark is there.
/// The mark is trusted only once every player file and the bulletin are
/// locked: a reset at work holds them until its mark is gone. `date` names
/// the copy when the mark names none.
std::optional<ResetOutcome> FinishLeftReset(const pc::DosFiles& files, const std::string& date);

}  // namespace game
