#include "pc/dos_files.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

/// A new file beside `host_path` for bytes that go into place whole.
std::string TemporaryBeside(const std::string& host_path) { return host_path + ".lvtmp" + std::to_string(getpid()); }

/// Writes all the bytes from the start of a new file and puts them on the
/// disk; 0 or the errno.
int WriteAll(File& file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    int64_t n = file.WriteAt(bytes.data() + done, bytes.size() - done, done);
    if (n < 0) return static_cast<int>(-n);
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return file.Sync();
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
    case doserr::kAccessDenied:
      return "it is read-only";
    case doserr::kWriteFault:
      return "the disk is full";
    default:
      return "it cannot be written";
  }
}

int WriteError(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return doserr::kWriteFault;
    case EBADF:  // a file open for reading only
    case EACCES:
    case EPERM:
    case EROFS:
      return doserr::kAccessDenied;
    default:
      return doserr::kGeneralFailure;
  }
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

bool DosFiles::Exists(const std::string& host_path, bool follow_links) const {
  FileStatus status;
  return file_system_.Status(host_path, status, follow_links) == 0;
}

bool DosFiles::IsDirectory(const std::string& host_path) const {
  FileStatus status;
  return file_system_.Status(host_path, status) == 0 && status.directory;
}

bool DosFiles::IsReadOnly(const std::string& host_path) const {
  FileStatus status;
  return file_system_.Status(host_path, status) == 0 && !status.directory && (status.mode & 0222) == 0;
}

std::string DosFiles::MatchInDirectory(const std::string& dir, const std::string& component) const {
  if (component == "." || component == "..") return component;
  if (Exists(Join(dir, component), false)) return component;
  std::vector<std::string> names;
  if (file_system_.ListDirectory(dir.empty() ? "." : dir, names) != 0) return {};
  for (const std::string& name : names)
    if (strcasecmp(name.c_str(), component.c_str()) == 0) return name;
  return {};
}

uint8_t DosFiles::AttributesOf(const std::string& host_path, const std::string& name) const {
  FileStatus status;
  if (file_system_.Status(host_path, status) != 0) return 0;
  uint8_t a = status.directory ? attr::kDirectory : attr::kArchive;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= attr::kHidden;
  if (IsReadOnly(host_path) || file_system_.CheckWritable(host_path) != 0) a |= attr::kReadOnly;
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
  std::string pattern = slash == std::string::npos ? r.host_path : r.host_path.substr(slash + 1);
  if (!HasWildcard(pattern)) {
    if (!r.exists) return doserr::kFileNotFound;
    uint8_t a = AttributesOf(r.host_path, pattern);
    if (!AttributesAdmitted(a, attribute_mask)) return doserr::kFileNotFound;
    if (found) *found = FoundEntry{pattern, a, 0};
    return doserr::kNone;
  }
  std::vector<std::string> names;
  if (file_system_.ListDirectory(dir, names) != 0) return doserr::kPathNotFound;
  for (const std::string& name : names) {
    if (!WildcardMatch(pattern, name)) continue;
    uint8_t a = AttributesOf(Join(dir, name), name);
    if (!AttributesAdmitted(a, attribute_mask)) continue;
    if (found) *found = FoundEntry{name, a, 0};
    return doserr::kNone;
  }
  return doserr::kNoMoreFiles;
}

std::optional<std::string> DosFiles::ReadFile(std::string_view dos_name, int* error, size_t max_bytes) const {
  auto fail = [&](int code) -> std::optional<std::string> {
    if (error) *error = code;
    return std::nullopt;
  };
  Resolved r = Resolve(dos_name);
  if (r.error != doserr::kNone) return fail(r.error);
  // Without waiting: a FIFO under a file's name must not hold the door up.
  FileSystem::Opened opened = file_system_.Open(r.host_path, O_RDONLY | O_NONBLOCK, 0);
  if (!opened.file) return fail(opened.error == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied);
  FileStatus status;
  if (opened.file->Status(status) != 0 || status.directory) return fail(doserr::kAccessDenied);
  if (status.size > max_bytes) return fail(doserr::kInsufficientMemory);
  std::string bytes;
  char buf[8192];
  for (;;) {
    int64_t n = opened.file->Read(buf, sizeof buf);
    if (n < 0) return fail(doserr::kReadFault);
    if (n == 0) break;
    // The size said at the open is not the last word: a file that grows, or a
    // device, is cut off at the limit all the same.
    if (static_cast<size_t>(n) > max_bytes - bytes.size()) return fail(doserr::kInsufficientMemory);
    bytes.append(buf, static_cast<size_t>(n));
  }
  if (error) *error = doserr::kNone;
  return bytes;
}

int DosFiles::WriteNewFile(const std::string& host_path, int flags, uint32_t mode, std::string_view bytes,
                           std::optional<uint32_t> final_mode,
                           std::optional<std::pair<uint32_t, uint32_t>> owner) const {
  FileSystem::Opened opened = file_system_.Open(host_path, O_WRONLY | O_CREAT | O_NOFOLLOW | flags, mode);
  if (!opened.file) return opened.error;
  int failure = WriteAll(*opened.file, bytes);
  // The owner too where the process may give it (the sysop's tool run as
  // root), so that the doors' user can still write the file; elsewhere the
  // call fails and the file stays this process's own.
  if (failure == 0 && owner) opened.file->SetOwner(owner->first, owner->second);
  if (failure == 0 && final_mode) failure = opened.file->SetMode(*final_mode);
  int closed = opened.file->Close();
  if (failure == 0) failure = closed;
  if (failure != 0) file_system_.Remove(host_path);
  return failure;
}

int DosFiles::ReplaceFile(std::string_view dos_name, std::string_view bytes) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return r.error;
  FileStatus status;
  bool exists = file_system_.Status(r.host_path, status) == 0;
  uint32_t mode = exists ? status.mode : 0644;
  // A read-only file stays as it is, as DOS would refuse to open it for writing.
  if (IsReadOnly(r.host_path) || (exists && file_system_.CheckWritable(r.host_path) != 0))
    return doserr::kAccessDenied;
  std::string temp = TemporaryBeside(r.host_path);
  // The file beside is made afresh: never through a link or a file someone
  // put there under that name.
  file_system_.Remove(temp);
  std::optional<std::pair<uint32_t, uint32_t>> owner;
  if (exists) owner = std::make_pair(status.owner, status.group);
  int failure = WriteNewFile(temp, O_EXCL, 0600, bytes, mode, owner);
  if (failure == 0) {
    failure = file_system_.Rename(temp, r.host_path);
    if (failure != 0) file_system_.Remove(temp);
  }
  return failure == 0 ? doserr::kNone : WriteError(failure);
}

int DosFiles::CreateNewFile(std::string_view dos_name, std::string_view bytes) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return r.error;
  if (r.exists) return doserr::kFileExists;
  std::string temp = TemporaryBeside(r.host_path);
  file_system_.Remove(temp);
  int failure = WriteNewFile(temp, O_EXCL, 0644, bytes, std::nullopt);
  if (failure == 0) {
    // link() never replaces: a file another node made meanwhile stays.
    failure = file_system_.Link(temp, r.host_path);
    file_system_.Remove(temp);
    // A file system without hard links (FAT): make the file exclusively and
    // write it there; one whose bytes do not all go is taken back.
    if (failure == EPERM || failure == ENOTSUP || failure == ENOSYS)
      failure = WriteNewFile(r.host_path, O_EXCL, 0644, bytes, std::nullopt);
  }
  if (failure == EEXIST) return doserr::kFileExists;
  return failure == 0 ? doserr::kNone : WriteError(failure);
}

}  // namespace pc
