#pragma once
// The journal of a rewrite in place: a file that cannot be replaced through
// a new file beside it (it has a second name, its folder takes no new name,
// it is a mount point) is written over where it stands, and a kill in the
// middle of that would leave the new bytes with the old tail. So the old and
// the new bytes go into a journal first, which is on the disk before the
// file is touched and goes once the file is whole again. Whoever opens the
// file next and finds a journal that nobody holds any more finishes the
// rewrite, or finds the file old or new, or changed since, and lets the
// journal go.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

/// What a journal records of the rewrite it guards.
struct RewriteJournal {
  uint64_t device = 0;  ///< the file rewritten, as stat names it
  uint64_t inode = 0;
  std::string old_bytes;
  std::string new_bytes;
};

/// The end of a journal's name beside the file it guards (DOOR.SYS.lvjournal).
inline constexpr std::string_view kJournalMark = ".lvjournal";

/// The journal's bytes: a mark, the file's device and inode, the lengths of
/// the old and the new bytes, both of them, and the mark again.
std::string JournalBytes(const RewriteJournal& journal);
/// The journal the bytes hold; nullopt for bytes that are not a whole one.
std::optional<RewriteJournal> ParseJournal(std::string_view bytes);

/// True when `now` can only be the file caught part way through the rewrite:
/// neither the old bytes nor the new, but each byte one of theirs at its
/// place, and the length one of the lengths the rewrite passes through.
/// Anything else is the file as it was, as it was meant to be, or as someone
/// else has written it since: none of those is to be touched.
bool CaughtMidway(std::string_view now, const RewriteJournal& journal);

}  // namespace pc
