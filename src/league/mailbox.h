#pragma once
// The mailer's boxes. A file for another board goes into the mailer's
// outbound box for it under a name beginning with a dot (the mailer sends
// every other name and takes nothing that starts with one), is put on the
// disk, and only then gets its own name, which the mailer may send at once.
// What arrives is taken from the inbound box only under names of this
// program's own form: the mailer receives into names of its own (binkd's
// .hr and .dt) and gives a file its name once it is whole, so a file still
// arriving is never read.

#include <string>
#include <string_view>
#include <vector>

namespace pc {
class FileSystem;
}

namespace league {

/// A league file's name: 16 hex digits of its bytes' hash and ".lvl"; the
/// mailer may add ".N" when a file of that name was still in the inbound box.
bool IsLeagueFileName(std::string_view name);

/// Puts the bytes in the outbound box as described above, under the name
/// their hash gives (`name` gets it). A file of that name waiting there
/// already holds the same bytes and is left to go. 0, or the errno.
int PlaceInOutbox(pc::FileSystem& files, const std::string& box, std::string_view bytes, std::string& name);

/// The league files in an inbound box, by name. 0, or the errno.
int ListInbox(pc::FileSystem& files, const std::string& box, std::vector<std::string>& names);

/// Reads an inbound file: a plain file (not a link) of at most `most` bytes.
/// The fault in words, or empty; a file over the cap is not read.
std::string ReadInboxFile(pc::FileSystem& files, const std::string& path, size_t most, std::string& bytes);

/// Moves a file out of the inbound box into `folder` under a name of this
/// program's own rule (the time and the file's name, which is of the league
/// form). Where the two are on different file systems, the bytes are copied
/// and the original removed. 0, or the errno; `moved_to` gets the new path.
int MoveAside(pc::FileSystem& files, const std::string& path, const std::string& name, const std::string& folder,
              const std::string& stamp, std::string& moved_to);

/// Writes a whole new file (never over one, never through a link), synced. 0, or the errno.
int WriteNewFile(pc::FileSystem& files, const std::string& path, std::string_view bytes, uint32_t mode = 0644);

}  // namespace league
