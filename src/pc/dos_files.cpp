#include "pc/dos_files.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "pc/rewrite_journal.h"
#include "pc/text.h"

namespace pc {

namespace {

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

/// Removes a new file beside another that is not wanted, as far as it can:
/// one that stays is swept at a later start (RemoveStaleTemporaries).
void Discard(FileSystem& file_system, const std::string& path) { static_cast<void>(file_system.Remove(path)); }

/// Removes a journal whose rewrite is over, as far as it can: one that stays
/// tells of the file as it now stands, and its next opener takes it away.
void DropJournal(FileSystem& file_system, const std::string& path) { static_cast<void>(file_system.Remove(path)); }

/// A name for a new file in `folder` for bytes that go to a file named
/// `name` whole. Nobody can guess it, so nobody can plant a link under it
/// beforehand.
std::string TemporaryName(const std::string& folder, const std::string& name) {
  std::random_device random;
  uint64_t tag = (uint64_t{random()} << 32) | random();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(tag));
  return Join(folder, name) + std::string(kTemporaryMark) + std::to_string(getpid()) + "." + hex;
}

/// The number of the process that made a new file beside another, from its
/// name (the random part may be missing: older doors wrote none); 0 when the
/// name is no such file's.
int TemporaryOwner(std::string_view name) {
  size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  std::string_view rest = name.substr(mark + kTemporaryMark.size());
  size_t digits = 0;
  while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0) return 0;
  std::string_view tail = rest.substr(digits);
  if (!tail.empty()) {
    if (tail[0] != '.' || tail.size() == 1) return 0;
    for (char c : tail.substr(1))
      if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
  }
  return std::stoi(std::string(rest.substr(0, digits)));
}

/// A folder's path without the slashes it may end in ("/" stays).
std::string WithoutEndSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string FolderOf(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

/// The last component of a host path.
std::string NameOf(const std::string& host_path) { return host_path.substr(host_path.find_last_of('/') + 1); }

/// DOS's read-only attribute from what stat told: no write bit for anyone.
bool ReadOnlyStatus(const FileStatus& status) {
  return status.type != FileType::kDirectory && (status.mode & 0222) == 0;
}

/// Errors of the steps beside a file after which it is rewritten in place:
/// the folder takes no new name or loses none (no permission, a sticky
/// folder), the owner cannot be given, or the name is a mount point.
bool RewriteInPlaceAfter(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EBUSY;
}

/// DOS rule: normal, read-only and archive entries always match; hidden,
/// system and directory entries only when the mask asks for them.
bool AttributesAdmitted(uint8_t attributes, uint8_t mask) {
  uint8_t special = attributes & (attr::kHidden | attr::kSystem | attr::kDirectory);
  return (special & ~mask) == 0;
}

}  // namespace

std::string WriteFailureText(int dos_error) {
  switch (dos_error) {
    case doserr::kNone:
      return "";
    case doserr::kFileNotFound:
      return "the file is gone";
    case doserr::kPathNotFound:
      return "its folder is not there";
    case doserr::kTooManyOpenFiles:
      return "too many files are open";
    case doserr::kAccessDenied:
      return "it is read-only";
    case doserr::kInsufficientMemory:
      return "it is too large";
    case doserr::kWriteProtected:
      return "the disk is read-only";
    case doserr::kWriteFault:
      return "the disk is full";
    case doserr::kReadFault:
      return "the disk could not be read";
    case doserr::kGeneralFailure:
      return "the disk could not be read or written";
    case doserr::kLockViolation:
      return "another node kept it locked for " + std::to_string(kLockWaitSeconds) + " seconds";
    case doserr::kFileExists:
      return "another file has its name";
    case doserr::kCannotMake:
      return "its folder may not be written";
    case doserr::kNotReadable:
      return "it may not be read";
    case doserr::kIsFolder:
      return "it is a folder, not a file";
    case doserr::kIsFifo:
      return "it is a FIFO, not a file";
    case doserr::kIsDevice:
      return "it is a device, not a file";
    case doserr::kIsSocket:
      return "it is a socket, not a file";
    case doserr::kSymbolicLink:
      return "it is a symbolic link";
    case doserr::kWaitEnded:
      return "a hang-up ended the wait for another node's lock";
    default:
      break;
  }
  if (dos_error > doserr::kHostError) {
    std::string text = std::strerror(dos_error - doserr::kHostError);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
  }
  return "it cannot be written";
}

int WriteError(int error_number) {
  switch (error_number) {
    case 0:
      return doserr::kNone;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return doserr::kWriteFault;
    case EBADF:  // a file open for reading only
    case EACCES:
    case EPERM:
      return doserr::kAccessDenied;
    case EROFS:
      return doserr::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return doserr::kTooManyOpenFiles;
    case EIO:
      return doserr::kGeneralFailure;
    case ENOENT:
      return doserr::kFileNotFound;
    case ENOTDIR:
      return doserr::kPathNotFound;
    case EISDIR:
      return doserr::kIsFolder;
    case ELOOP:
      return doserr::kSymbolicLink;
    case not_a_file::kFifo:
      return doserr::kIsFifo;
    case not_a_file::kDevice:
      return doserr::kIsDevice;
    case not_a_file::kSocket:
      return doserr::kIsSocket;
    default:
      return doserr::kHostError + error_number;
  }
}

int ReadError(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
      return doserr::kNotReadable;
    case EIO:
      return doserr::kReadFault;
    default:
      return WriteError(error_number);
  }
}

int FolderError(int error_number) {
  if (error_number == EACCES || error_number == EPERM) return doserr::kCannotMake;
  return WriteError(error_number);
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative glob match with backtracking on the last star.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpperCase(pattern[p]) == UpperCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "NAME.*" also matches a name without an extension, as on DOS.
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
  return p == pattern.size();
}

DosFiles::DosFiles(std::string current_directory)
    : own_file_system_(std::make_unique<HostFileSystem>()),
      file_system_(*own_file_system_),
      current_directory_(std::move(current_directory)) {}

DosFiles::DosFiles(FileSystem& file_system, std::string current_directory)
    : file_system_(file_system), current_directory_(std::move(current_directory)) {}

bool DosFiles::NameExists(const std::string& host_path) const {
  FileStatus status;
  return file_system_.Status(host_path, status, false) == 0;
}

bool DosFiles::IsDirectory(const std::string& host_path) const {
  FileStatus status;
  return file_system_.Status(host_path, status) == 0 && status.type == FileType::kDirectory;
}

bool DosFiles::IsReadOnly(const std::string& host_path) const {
  FileStatus status;
  return file_system_.Status(host_path, status) == 0 && ReadOnlyStatus(status);
}

std::string DosFiles::MatchInDirectory(const std::string& dir, const std::string& component) const {
  if (component == "." || component == "..") return component;
  if (NameExists(Join(dir, component))) return component;
  if (std::optional<std::string> found = MatchByCase(dir, component)) return *found;
  // A long name or one with bytes past ASCII: the folder is read, a name at a
  // time, for one that strcasecmp takes as the same.
  std::string match;
  int unread = file_system_.ForEachName(dir.empty() ? "." : dir, [&](std::string_view name) {
    if (name.size() != component.size() || strncasecmp(name.data(), component.data(), name.size()) != 0) return true;
    match = name;
    return false;
  });
  return unread == 0 ? match : std::string{};
}

std::optional<std::string> DosFiles::MatchByCase(const std::string& dir, const std::string& component) const {
  // A name in the same letters in other cases is there or not whatever the
  // folder holds: asking for each spelling costs the same among a million
  // names as among a hundred, where reading the folder does not. Only an
  // ASCII name of a few letters, as the door's own names are, is spelled out.
  std::vector<size_t> letters;
  for (size_t i = 0; i < component.size(); ++i) {
    char c = component[i];
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;  // the locale may fold it: read the folder
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters.push_back(i);
  }
  if (letters.size() > kMostLettersSpelledOut) return std::nullopt;
  // A small folder is read sooner than every spelling is asked for. Its size
  // tells roughly how many names it holds (more than 32 bytes a name on any
  // file system the door's folders live on).
  uint32_t spellings = 1u << letters.size();
  FileStatus folder;
  if (file_system_.Status(dir.empty() ? "." : dir, folder) != 0 || folder.size / kFolderBytesPerName < spellings)
    return std::nullopt;
  std::string spelling = component;
  for (uint32_t cases = 1; cases < spellings; ++cases) {  // 0 is the name as given
    for (size_t k = 0; k < letters.size(); ++k) {
      constexpr char kCaseBit = 0x20;  // 'A' ^ 'a'
      char c = component[letters[k]];
      spelling[letters[k]] = (cases & (1u << k)) ? static_cast<char>(c ^ kCaseBit) : c;
    }
    if (NameExists(Join(dir, spelling))) return spelling;
  }
  return std::string{};
}

uint8_t DosFiles::AttributesOf(const std::string& host_path, const std::string& name) const {
  FileStatus status;
  if (file_system_.Status(host_path, status) != 0) return 0;
  uint8_t a = status.type == FileType::kDirectory ? attr::kDirectory : attr::kArchive;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= attr::kHidden;
  if (ReadOnlyStatus(status) || file_system_.CheckWritable(host_path) != 0) a |= attr::kReadOnly;
  return a;
}

Resolved DosFiles::Resolve(std::string_view dos_name) const {
  std::string_view rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
    rest.remove_prefix(2);
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  std::string dir = absolute ? "/" : current_directory_;
  std::vector<std::string> parts = SplitComponents(rest);
  Resolved result;
  if (parts.empty()) {
    result.host_path = dir;
    result.exists = IsDirectory(dir);
    result.error = result.exists ? doserr::kNone : doserr::kPathNotFound;
    return result;
  }
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string match = MatchInDirectory(dir, parts[i]);
    if (match.empty() || !IsDirectory(Join(dir, match))) {
      result.host_path = Join(dir, parts[i]);
      result.error = doserr::kPathNotFound;
      return result;
    }
    dir = Join(dir, match);
  }
  const std::string& last = parts.back();
  std::string match = HasWildcard(last) ? std::string{} : MatchInDirectory(dir, last);
  result.host_path = Join(dir, match.empty() ? last : match);
  result.exists = !match.empty();
  result.error = result.exists ? doserr::kNone : doserr::kFileNotFound;
  return result;
}

int DosFiles::FindFirst(std::string_view dos_name, uint8_t attribute_mask, FoundEntry* found) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return doserr::kPathNotFound;
  size_t slash = r.host_path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : r.host_path.substr(0, slash + 1);
  std::string pattern = NameOf(r.host_path);
  if (!HasWildcard(pattern)) {
    if (!r.exists) return doserr::kFileNotFound;
    uint8_t a = AttributesOf(r.host_path, pattern);
    if (!AttributesAdmitted(a, attribute_mask)) return doserr::kFileNotFound;
    if (found) *found = FoundEntry{pattern, a, 0};
    return doserr::kNone;
  }
  std::optional<FoundEntry> first;
  int unread = file_system_.ForEachName(dir, [&](std::string_view name) {
    if (!WildcardMatch(pattern, name)) return true;
    std::string entry(name);
    uint8_t a = AttributesOf(Join(dir, entry), entry);
    if (!AttributesAdmitted(a, attribute_mask)) return true;
    first = FoundEntry{entry, a, 0};
    return false;
  });
  if (unread != 0) return doserr::kPathNotFound;
  if (!first) return doserr::kNoMoreFiles;
  if (found) *found = *first;
  return doserr::kNone;
}

std::optional<std::string> DosFiles::ReadFile(std::string_view dos_name, int* error, size_t max_bytes) const {
  auto fail = [&](int code) -> std::optional<std::string> {
    if (error) *error = code;
    return std::nullopt;
  };
  Resolved r = Resolve(dos_name);
  if (r.error != doserr::kNone) return fail(r.error);
  if (int torn = SettleRewrite(r.host_path)) return fail(torn);
  FileSystem::Opened opened = file_system_.Open(r.host_path, O_RDONLY, 0);
  if (!opened.file) return fail(ReadError(opened.error));
  FileStatus status;
  if (opened.file->Status(status) == 0 && status.size > max_bytes) return fail(doserr::kInsufficientMemory);
  std::string bytes;
  char buf[8192];
  for (;;) {
    int64_t n = opened.file->Read(buf, sizeof buf);
    if (n < 0) return fail(ReadError(static_cast<int>(-n)));
    if (n == 0) break;
    // The size told at the open is not the last word: a file that grows is
    // cut off at the limit all the same.
    if (static_cast<size_t>(n) > max_bytes - bytes.size()) return fail(doserr::kInsufficientMemory);
    bytes.append(buf, static_cast<size_t>(n));
  }
  if (error) *error = doserr::kNone;
  return bytes;
}

int DosFiles::WriteFresh(const std::string& host_path, uint32_t create_mode, std::string_view bytes,
                         const FileStatus* like) const {
  FileSystem::Opened opened = file_system_.Open(host_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, create_mode);
  if (!opened.file) return opened.error;
  File& file = *opened.file;
  int failure = WriteAllAt(file, bytes, 0);
  if (failure == 0) failure = file.Sync();
  if (failure == 0 && like) {
    // The owner first: giving one away can clear the set-id bits a mode holds.
    FileStatus made;
    if (file.Status(made) == 0 && (made.owner != like->owner || made.group != like->group))
      failure = file.SetOwner(like->owner, like->group);
    if (failure == 0) failure = file.SetMode(like->mode);
  }
  int closed = file.Close();
  if (failure == 0) failure = closed;
  if (failure != 0) Discard(file_system_, host_path);
  return failure;
}

std::string DosFiles::TemporaryFolder(bool make) const {
  const std::string folder = Join(current_directory_, std::string(kTemporaryFolder));
  FileStatus own;
  FileStatus status;
  if (file_system_.Status(current_directory_, own) != 0) return {};
  int error = file_system_.Status(folder, status, false);
  if (error == ENOENT && make && file_system_.MakeDirectory(folder, own.mode & 01777) == 0) {
    static_cast<void>(file_system_.SyncDirectory(current_directory_));
    error = file_system_.Status(folder, status, false);
  }
  constexpr uint32_t kOthersWrite = 0022;
  constexpr uint32_t kSticky = 01000;
  const bool shared = (status.mode & kOthersWrite) != 0;
  const bool usable = error == 0 && status.type == FileType::kDirectory && status.device == own.device &&
                      (status.mode & kOthersWrite & ~own.mode) == 0 &&
                      (!shared || (own.mode & kSticky) == 0 || (status.mode & kSticky) != 0) &&
                      file_system_.CheckWritable(folder) == 0;
  return usable ? folder : std::string();
}

std::string DosFiles::TemporaryFor(const std::string& host_path) const {
  const std::string folder = FolderOf(host_path);
  if (folder == WithoutEndSlash(current_directory_)) {
    std::string own = TemporaryFolder(false);
    if (!own.empty()) return TemporaryName(own, NameOf(host_path));
  }
  return TemporaryName(folder, NameOf(host_path));
}

int DosFiles::WriteBeside(const std::string& host_path, std::string_view bytes, uint32_t create_mode,
                          const FileStatus* like, std::string& temp) const {
  int failure = EEXIST;
  for (int attempt = 0; attempt < 4 && failure == EEXIST; ++attempt) {
    temp = TemporaryFor(host_path);
    failure = WriteFresh(temp, create_mode, bytes, like);
  }
  return failure;
}

/// A journal put in place by MakeJournal, open and locked while its rewrite
/// runs: a process that finds it locked leaves it alone.
struct HeldJournal {
  std::string path;
  std::unique_ptr<File> file;
};

namespace {

/// Writes `bytes` over a file and cuts it to their length, then syncs. 0 or the errno.
int WriteWhole(File& file, std::string_view bytes, uint64_t size_before) {
  int failure = WriteAllAt(file, bytes, 0);
  if (failure == 0 && bytes.size() < size_before) failure = file.Truncate(bytes.size());
  if (failure == 0) failure = file.Sync();
  return failure;
}

/// Errors of a folder that takes no new name (no permission, a sticky one).
bool FolderRefuses(int error_number) { return error_number == EACCES || error_number == EPERM; }

/// A journal to be acted on was made by a user who may write the file
/// himself: root, its owner, a member of its group when the group may write
/// it, anyone when all may. Another's could put any bytes in the file.
bool MayHaveWritten(const FileStatus& journal, const FileStatus& file) {
  return journal.owner == 0 || journal.owner == file.owner ||
         (journal.group == file.group && (file.mode & 020) != 0) || (file.mode & 002) != 0;
}

}  // namespace

std::vector<std::string> DosFiles::JournalPaths(const std::string& host_path, const FileStatus& status) const {
  return {host_path + std::string(kJournalMark),
          Join(current_directory_, NameOf(host_path) + "." + std::to_string(status.device) + "." +
                                       std::to_string(status.inode) + std::string(kJournalMark))};
}

int DosFiles::PlaceJournal(const std::string& host_path, const std::string& journal_path, const std::string& bytes,
                           HeldJournal& journal) const {
  // Made whole under a name nobody can guess and locked before anyone can
  // see it under the journal's name.
  const std::string temp = TemporaryFor(Join(FolderOf(journal_path), NameOf(host_path)));
  FileSystem::Opened opened = file_system_.Open(temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!opened.file) return opened.error;
  int failure = opened.file->TryLock(true);
  if (failure == 0) failure = WriteAllAt(*opened.file, bytes, 0);
  if (failure == 0) failure = opened.file->Sync();
  // Renamed into place: the file's lock is held, so no other rewrite's
  // journal can be there (one an earlier process left has been settled).
  if (failure == 0) failure = file_system_.Rename(temp, journal_path);
  if (failure != 0) {
    Discard(file_system_, temp);
    return failure;
  }
  if ((failure = file_system_.SyncDirectory(FolderOf(journal_path))) != 0) {
    DropJournal(file_system_, journal_path);
    return failure;
  }
  journal = HeldJournal{journal_path, std::move(opened.file)};
  return 0;
}

int DosFiles::MakeJournal(const std::string& host_path, const FileStatus& status, std::string_view old_bytes,
                          std::string_view new_bytes, HeldJournal& journal) const {
  const std::string bytes =
      JournalBytes({status.device, status.inode, std::string(old_bytes), std::string(new_bytes)});
  int failure = EACCES;
  for (const std::string& path : JournalPaths(host_path, status)) {
    failure = PlaceJournal(host_path, path, bytes, journal);
    if (!FolderRefuses(failure)) break;
  }
  return failure;
}

int DosFiles::RewriteInPlace(const std::string& host_path, std::string_view bytes) const {
  FileSystem::Opened opened = file_system_.Open(host_path, O_RDWR | O_NOFOLLOW, 0);
  if (!opened.file) return opened.error;
  File& file = *opened.file;
  // Under the file's lock, as another writer of it (the sysop's tool, a
  // door settling a rewrite) takes it; what an earlier rewrite left
  // unfinished is settled first.
  if (int ended = LockFile(file, true)) return ended;
  if (int torn = SettleRewrite(host_path, &file)) return torn;
  FileStatus status;
  std::string old;
  if (int failure = file.Status(status)) return WriteError(failure);
  if (int failure = ReadAllAt(file, static_cast<size_t>(status.size), 0, old)) return ReadError(failure);
  if (old == bytes) return WriteError(file.Close());
  HeldJournal journal;
  if (int failure = MakeJournal(host_path, status, old, bytes, journal)) return FolderError(failure);
  // A disk that fills up part way, a cut that fails or a sync that fails put
  // the old bytes back; a kill anywhere leaves the journal for the next opener.
  int failure = WriteWhole(file, bytes, old.size());
  if (failure != 0 && WriteWhole(file, old, std::max<uint64_t>(old.size(), bytes.size())) != 0)
    return WriteError(failure);
  DropJournal(file_system_, journal.path);
  return WriteError(failure != 0 ? failure : file.Close());
}

int DosFiles::SettleRewrite(const std::string& host_path, File* held) const {
  std::string target;
  if (file_system_.ResolveLinks(host_path, target) != 0) return doserr::kNone;
  FileStatus status;
  if (file_system_.Status(target, status) != 0 || status.type != FileType::kRegular) return doserr::kNone;
  for (const std::string& path : JournalPaths(target, status))
    if (int failure = SettleJournal(path, target, status, held)) return WriteError(failure);
  return doserr::kNone;
}

int DosFiles::SettleJournal(const std::string& journal_path, const std::string& host_path, const FileStatus& status,
                            File* held) const {
  FileStatus found;
  if (file_system_.Status(journal_path, found, false) != 0) return 0;
  if (found.type != FileType::kRegular || found.links != 1 || !MayHaveWritten(found, status)) return 0;
  FileSystem::Opened opened = file_system_.Open(journal_path, O_RDONLY | O_NOFOLLOW, 0);
  if (!opened.file || opened.file->TryLock(false) == EAGAIN) return 0;  // its writer is at work
  // The file looked at is the one opened: its name may have gone to another's file in between.
  FileStatus held_journal;
  if (opened.file->Status(held_journal) != 0 || held_journal.device != found.device ||
      held_journal.inode != found.inode)
    return 0;
  std::string bytes;
  if (ReadAllAt(*opened.file, static_cast<size_t>(found.size), 0, bytes) != 0) return 0;
  std::optional<RewriteJournal> journal = ParseJournal(bytes);
  int failure = 0;
  if (journal && journal->device == status.device && journal->inode == status.inode &&
      !FinishRewrite(host_path, *journal, held, failure))
    return failure;
  // Gone, unless the name is another's by now.
  FileStatus still;
  if (file_system_.Status(journal_path, still, false) == 0 && still.inode == found.inode)
    DropJournal(file_system_, journal_path);
  return 0;
}

bool DosFiles::FinishRewrite(const std::string& host_path, const RewriteJournal& journal, File* held,
                             int& failure) const {
  failure = 0;
  std::unique_ptr<File> own;
  if (!held) {
    FileSystem::Opened opened = file_system_.Open(host_path, O_RDWR | O_NOFOLLOW, 0);
    // One who may not write the file cannot settle it; one who can will.
    if (!opened.file || LockFile(*opened.file, true) != doserr::kNone) return false;
    own = std::move(opened.file);
    held = own.get();
  }
  FileStatus status;
  std::string now;
  if ((failure = held->Status(status)) != 0) return false;
  if (status.device != journal.device || status.inode != journal.inode) return true;
  if ((failure = ReadAllAt(*held, static_cast<size_t>(status.size), 0, now)) != 0) return false;
  if (!CaughtMidway(now, journal)) return true;
  failure = WriteWhole(*held, journal.new_bytes, now.size());
  if (failure != 0) failure = WriteWhole(*held, journal.old_bytes, std::max(now.size(), journal.new_bytes.size()));
  return failure == 0;
}

int DosFiles::ReplaceFile(std::string_view dos_name, std::string_view bytes) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return r.error;
  std::string target = r.host_path;
  FileStatus status;
  bool exists = file_system_.Status(target, status, false) == 0;
  if (exists && status.type == FileType::kLink) {
    // The board's file is the link's target: rewrite it there, and the link
    // keeps pointing at it.
    std::string resolved;
    if (int failure = file_system_.ResolveLinks(target, resolved))
      return failure == ENOENT ? doserr::kFileNotFound : doserr::kHostError + failure;
    target = resolved;
    exists = file_system_.Status(target, status, false) == 0;
  }
  if (exists) {
    if (int refused = NotAFileError(status.type)) return WriteError(refused);
    // A read-only file stays as it is, as DOS would refuse to open it for writing.
    if (ReadOnlyStatus(status)) return doserr::kAccessDenied;
    if (int failure = file_system_.CheckWritable(target)) return WriteError(failure);
    // Renaming over a file with other names would part them: the others
    // would keep the old bytes.
    if (status.links > 1) return RewriteInPlace(target, bytes);
  }
  std::string temp;
  // A new file gets what a shell's redirect gives (0666 less the umask); a
  // replaced one its own mode, owner and group, once its bytes are in (till
  // then it is the door's alone: a drop file holds a password).
  int failure = WriteBeside(target, bytes, exists ? 0600 : 0666, exists ? &status : nullptr, temp);
  if (failure == 0) {
    failure = file_system_.Rename(temp, target);
    if (failure != 0) Discard(file_system_, temp);
  }
  if (failure == 0) return WriteError(file_system_.SyncDirectory(FolderOf(target)));
  if (exists && RewriteInPlaceAfter(failure)) return RewriteInPlace(target, bytes);
  return FolderError(failure);
}

int DosFiles::CreateNewFile(std::string_view dos_name, std::string_view bytes) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return r.error;
  if (r.exists) return doserr::kFileExists;
  std::string temp;
  int failure = WriteBeside(r.host_path, bytes, 0644, nullptr, temp);
  if (failure == 0) {
    // link() never replaces: a file another node made meanwhile stays.
    failure = file_system_.Link(temp, r.host_path);
    Discard(file_system_, temp);
    // A file system without hard links (FAT): make the file exclusively and
    // write it there; one whose bytes do not all go is taken back.
    if (failure == EPERM || failure == ENOTSUP || failure == ENOSYS)
      failure = WriteFresh(r.host_path, 0644, bytes, nullptr);
  }
  if (failure == EEXIST) return doserr::kFileExists;
  if (failure == 0) failure = file_system_.SyncDirectory(FolderOf(r.host_path));
  return failure == 0 ? doserr::kNone : FolderError(failure);
}

void DosFiles::SweepTemporaries(const std::string& host_folder, const std::string& prefix) const {
  // The stale ones are noted while the folder is read and removed after, so
  // the folder is never changed under its own reading.
  std::vector<std::string> stale;
  int unread = file_system_.ForEachName(host_folder, [&](std::string_view name) {
    int owner = TemporaryOwner(name);
    if (owner == 0 || name.compare(0, prefix.size(), prefix) != 0) return true;
    // This process writes none while it starts: one under its number is an
    // earlier process's that had the same number.
    if (owner != getpid() && file_system_.ProcessRuns(owner)) return true;
    stale.emplace_back(name);
    return true;
  });
  if (unread != 0) return;
  for (const std::string& name : stale) {
    std::string path = Join(host_folder, name);
    FileStatus status;
    if (file_system_.Status(path, status, false) == 0 && status.type != FileType::kDirectory)
      Discard(file_system_, path);
  }
}

void DosFiles::RemoveStaleTemporaries() const {
  // The whole folder is read where there is no folder of its own for them,
  // and before one is made: what doors wrote beside while there was none. A
  // start killed between the two reads it again.
  std::string own = TemporaryFolder(false);
  if (own.empty()) {
    SweepTemporaries(current_directory_, {});
    own = TemporaryFolder(true);
  }
  if (!own.empty()) SweepTemporaries(own, {});
}

void DosFiles::RemoveStaleTemporariesBeside(std::string_view dos_name) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return;
  std::string target;
  if (file_system_.ResolveLinks(r.host_path, target) != 0) target = r.host_path;
  SweepTemporaries(FolderOf(target), NameOf(target) + std::string(kTemporaryMark));
}

int DosFiles::WaitForLock(File& file, bool exclusive) const {
  if (lock_wait_) return lock_wait_(file, exclusive);
  constexpr int kNapMs = 20;
  for (int tries = 0; tries < kLockWaitSeconds * 1000 / kNapMs; ++tries) {
    usleep(kNapMs * 1000);
    if (file.TryLock(exclusive) != EAGAIN) return doserr::kNone;
  }
  return doserr::kLockViolation;
}

int DosFiles::LockFile(File& file, bool exclusive) const {
  // Locked, or a file system without locks: on without one.
  if (file.TryLock(exclusive) != EAGAIN) return doserr::kNone;
  return WaitForLock(file, exclusive);
}

}  // namespace pc
