#include "game/season.h"

#include <strings.h>
#include <sys/resource.h>

#include <algorithm>
#include <deque>

#include "door/number_text.h"
#include "game/bulletin.h"
#include "game/player_file.h"
#include "game/trivia.h"
#include "pc/record_file.h"
#include "pc/text.h"

namespace game {

namespace {

/// Lets this process hold as many open files as it may: a reset holds every
/// player file locked at once. The limit it has then.
size_t RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  getrlimit(RLIMIT_NOFILE, &limit);
  return static_cast<size_t>(limit.rlim_cur);
}

/// "MM-DD-YYYY" as "YYYY-MM-DD", which sorts by date.
std::string SortableDate(const std::string& date) {
  return date.size() == 10 ? date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) : date;
}

std::string MarkPath(const pc::DosFiles& files) { return files.current_directory() + "/" + kResetMarkName; }

/// Every player file, then the bulletin, locked in the door's order.
struct HeldFiles {
  std::deque<std::pair<std::string, pc::RecordFile>> players;
  pc::RecordFile bulletin;
  bool bulletin_there = false;
};

/// Takes the locks; the outcome's error and failure when one cannot be had.
ResetOutcome LockAll(const pc::DosFiles& files, const std::vector<std::string>& players, HeldFiles& held) {
  ResetOutcome outcome;
  auto stop = [&](int error, std::string why) {
    outcome.error = error;
    outcome.failure = std::move(why);
    return outcome;
  };
  if (players.size() + 16 > RaiseOpenFileLimit())
    return stop(pc::doserr::kTooManyOpenFiles,
                "too many player files (" + std::to_string(players.size()) +
                    ") to hold locked at once; raise the open-file limit (ulimit -n) and try again");
  for (const std::string& name : players) {
    auto& [held_name, file] = held.players.emplace_back(name, pc::RecordFile{});
    int error = file.Open(files, name, kPlayerRecordLength, false, true);
    if (error == pc::doserr::kFileNotFound) continue;  // removed meanwhile
    if (error != pc::doserr::kNone) return stop(error, name + ": " + pc::WriteFailureText(error) + "; nothing changed");
  }
  int error = held.bulletin.Open(files, kBulletinFileName, kBulletinRecordLength, false, true);
  held.bulletin_there = error == pc::doserr::kNone;
  if (error != pc::doserr::kNone && error != pc::doserr::kFileNotFound)
    return stop(error, std::string(kBulletinFileName) + ": " + pc::WriteFailureText(error) + "; nothing changed");
  return outcome;
}

/// The first name Lorvo.Win.YYYY-MM-DD, .2, .3... that no file has.
std::string FreeCopyName(const pc::DosFiles& files, const std::string& date) {
  const std::string base = std::string(kBulletinFileName) + "." + SortableDate(date);
  for (int n = 1;; ++n) {
    std::string name = n == 1 ? base : base + "." + std::to_string(n);
    if (!files.Resolve(name).exists) return name;
  }
}

/// The copy a mark names; empty for a mark that names none.
std::string MarkedCopy(const pc::DosFiles& files) {
  std::optional<std::string> mark = files.ReadFile(kResetMarkName, nullptr, 4096);
  if (!mark) return {};
  std::string name(pc::Trimmed(mark->substr(0, mark->find_first_of("\r\n"))));
  // The mark names a file beside the bulletin, nothing else.
  if (name.rfind(std::string(kBulletinFileName) + ".", 0) != 0 || name.find_first_of("/\\") != std::string::npos)
    return {};
  return name;
}

/// Carries a marked reset out on the held files: the copy kept (unless it is
/// there already), the bulletin emptied, each total set back, the mark gone.
ResetOutcome CarryOut(const pc::DosFiles& files, HeldFiles& held, const std::string& copy) {
  ResetOutcome outcome;
  outcome.copy = copy;
  const std::string bytes = held.bulletin_there ? held.bulletin.Bytes() : std::string();
  outcome.records = bytes.size() / kBulletinRecordLength;
  if (held.bulletin_there && !files.Resolve(copy).exists) {
    int made = files.CreateNewFile(copy, bytes);
    if (made != pc::doserr::kNone) {
      outcome.error = made;
      outcome.failure = "could not keep a copy of " + std::string(kBulletinFileName) + ": " + pc::WriteFailureText(made);
      return outcome;
    }
  }
  if (held.bulletin_there) {
    int emptied = held.bulletin.Cut(0);
    if (emptied != pc::doserr::kNone) {
      outcome.error = emptied;
      outcome.failure = "could not write " + std::string(kBulletinFileName) + ": " + pc::WriteFailureText(emptied);
      return outcome;
    }
  }
  const std::string zero = PlayerRecordBytes(door::NumberText(0));
  for (auto& [name, file] : held.players) {
    if (!file.is_open()) continue;
    const std::string player = file.Bytes();
    if (player.size() < 3 * kPlayerRecordLength || !IsPlayerFileBytes(player)) continue;
    int written = file.Write(3, zero);
    if (written == pc::doserr::kNone)
      ++outcome.totals_reset;
    else
      outcome.not_reset.emplace_back(name, pc::WriteFailureText(written));
  }
  // A total that could not be set back is told; the season goes on without it.
  // So is a mark that may not have gone: the next run would reset again.
  int unmarked = files.file_system().Remove(MarkPath(files));
  if (unmarked == 0) unmarked = files.file_system().SyncDirectory(files.current_directory());
  if (unmarked != 0) outcome.mark_stays = pc::WriteFailureText(pc::FolderError(unmarked));
  return outcome;
}

}  // namespace

std::optional<std::vector<std::string>> PlayerFileCandidates(const pc::DosFiles& files) {
  std::vector<std::string> names, found;
  if (files.file_system().ListDirectory(files.current_directory(), names) != 0) return std::nullopt;
  for (const std::string& name : names) {
    if (name.size() < 5 || strcasecmp(name.c_str() + name.size() - 4, ".DAT") != 0) continue;
    if (strcasecmp(name.c_str(), kQuestionFileName) == 0) continue;
    pc::FileStatus st;
    if (files.file_system().Status(files.current_directory() + "/" + name, st) != 0 ||
        st.type != pc::FileType::kRegular)
      continue;
    found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool ResetMarked(const pc::DosFiles& files) {
  pc::FileStatus st;
  return files.file_system().Status(MarkPath(files), st, false) == 0;
}

ResetOutcome ResetSeason(const pc::DosFiles& files, const std::vector<std::string>& players, const std::string& date) {
  HeldFiles held;
  ResetOutcome locked = LockAll(files, players, held);
  if (!locked.failure.empty()) return locked;
  // Under every lock a mark is one a killed run left: that reset is the one finished.
  if (ResetMarked(files)) {
    std::string copy = MarkedCopy(files);
    return CarryOut(files, held, copy.empty() ? FreeCopyName(files, date) : copy);
  }
  ResetOutcome outcome;
  if (!held.bulletin_there) {
    outcome.error = pc::doserr::kFileNotFound;
    outcome.failure = std::string(kBulletinFileName) + ": there is no bulletin yet (no visit has ended here)";
    return outcome;
  }
  std::string fault = BulletinFault(held.bulletin.Bytes());
  if (!fault.empty()) {
    outcome.error = pc::doserr::kAccessDenied;
    outcome.failure = std::string(kBulletinFileName) + " is not a winners bulletin: " + fault + "; nothing changed";
    return outcome;
  }
  const std::string copy = FreeCopyName(files, date);
  int marked = files.CreateNewFile(kResetMarkName, copy + "\r\n");
  if (marked != pc::doserr::kNone) {
    outcome.error = marked;
    outcome.failure = "could not mark the reset in " + std::string(kResetMarkName) + ": " +
                      pc::WriteFailureText(marked) + "; nothing changed";
    return outcome;
  }
  return CarryOut(files, held, copy);
}

std::optional<ResetOutcome> FinishLeftReset(const pc::DosFiles& files, const std::string& date) {
  if (!ResetMarked(files)) return std::nullopt;
  std::optional<std::vector<std::string>> players = PlayerFileCandidates(files);
  if (!players) {
    ResetOutcome outcome;
    outcome.error = pc::doserr::kPathNotFound;
    outcome.failure = files.current_directory() + ": the directory cannot be read";
    return outcome;
  }
  HeldFiles held;
  ResetOutcome locked = LockAll(files, *players, held);
  if (!locked.failure.empty()) return locked;
  // Gone once every lock is held: the reset was at work, and is done.
  if (!ResetMarked(files)) return std::nullopt;
  std::string copy = MarkedCopy(files);
  if (copy.empty()) copy = FreeCopyName(files, date);
  return CarryOut(files, held, copy);
}

}  // namespace game
