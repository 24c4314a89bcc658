#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pc {

namespace {

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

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

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// DOS's read-only attribute: a file nobody may write, whoever the process is
/// (root's bypass of permissions does not make a read-only file writable here).
bool IsReadOnly(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0;
}

/// The DOS error for a failed write: no room (or the host's file-size limit)
/// is a write fault, a descriptor open for reading only is access denied.
int WriteError(int error_number) {
  return error_number == EBADF || error_number == EACCES || error_number == EPERM || error_number == EROFS
             ? doserr::kAccessDenied
             : doserr::kWriteFault;
}

/// Writes all the bytes to a descriptor and syncs them; 0 or the errno.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return fsync(fd) == 0 ? 0 : errno;
}

/// A new file beside `host_path` for bytes that go into place whole.
std::string TemporaryBeside(const std::string& host_path) { return host_path + ".lvtmp" + std::to_string(getpid()); }

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

/// The directory entry that names `component` in `dir`, ignoring case; empty when none.
std::string MatchInDirectory(const std::string& dir, const std::string& component) {
  if (component == "." || component == "..") return component;
  if (Exists(Join(dir, component))) return component;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, component.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

uint8_t AttributesOf(const std::string& path, const std::string& name) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  uint8_t a = S_ISDIR(st.st_mode) ? attr::kDirectory : attr::kArchive;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= attr::kHidden;
  if (IsReadOnly(path) || access(path.c_str(), W_OK) != 0) a |= attr::kReadOnly;
  return a;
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

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative glob match with backtracking on the last star.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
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

DosFiles::DosFiles(std::string current_directory) : current_directory_(std::move(current_directory)) {}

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
  DIR* d = opendir(dir.c_str());
  if (!d) return doserr::kPathNotFound;
  int code = doserr::kNoMoreFiles;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (!WildcardMatch(pattern, name)) continue;
    uint8_t a = AttributesOf(Join(dir, name), name);
    if (!AttributesAdmitted(a, attribute_mask)) continue;
    if (found) *found = FoundEntry{name, a, 0};
    code = doserr::kNone;
    break;
  }
  closedir(d);
  return code;
}

std::optional<std::string> DosFiles::ReadFile(std::string_view dos_name, int* error, size_t max_bytes) const {
  auto fail = [&](int code) -> std::optional<std::string> {
    if (error) *error = code;
    return std::nullopt;
  };
  Resolved r = Resolve(dos_name);
  if (r.error != doserr::kNone) return fail(r.error);
  // Without waiting: a FIFO under a file's name must not hold the door up.
  int fd = open(r.host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return fail(doserr::kAccessDenied);
  }
  if (static_cast<uintmax_t>(st.st_size) > max_bytes) {
    close(fd);
    return fail(doserr::kInsufficientMemory);
  }
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return fail(doserr::kReadFault);
    }
    if (n == 0) break;
    // The size said at the open is not the last word: a file that grows, or a
    // device, is cut off at the limit all the same.
    if (static_cast<size_t>(n) > max_bytes - bytes.size()) {
      close(fd);
      return fail(doserr::kInsufficientMemory);
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (error) *error = doserr::kNone;
  return bytes;
}

int DosFiles::ReplaceFile(std::string_view dos_name, std::string_view bytes) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return r.error;
  struct stat st {};
  mode_t mode = 0644;
  if (stat(r.host_path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // A read-only file stays as it is, as DOS would refuse to open it for writing.
  if (IsReadOnly(r.host_path) ||
      (access(r.host_path.c_str(), F_OK) == 0 && access(r.host_path.c_str(), W_OK) != 0))
    return doserr::kAccessDenied;
  std::string temp = TemporaryBeside(r.host_path);
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return WriteError(errno);
  int failure = WriteAll(fd, bytes);
  if (failure == 0 && fchmod(fd, mode) != 0) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temp.c_str(), r.host_path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temp.c_str());
    return WriteError(failure);
  }
  return doserr::kNone;
}

int DosFiles::CreateNewFile(std::string_view dos_name, std::string_view bytes) const {
  Resolved r = Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return r.error;
  if (r.exists) return doserr::kFileExists;
  std::string temp = TemporaryBeside(r.host_path);
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return WriteError(errno);
  int failure = WriteAll(fd, bytes);
  if (close(fd) != 0 && failure == 0) failure = errno;
  // link() never replaces: a file another node made meanwhile stays.
  if (failure == 0 && link(temp.c_str(), r.host_path.c_str()) != 0) failure = errno;
  unlink(temp.c_str());
  if (failure == EPERM || failure == ENOTSUP || failure == ENOSYS) {
    // A file system without hard links (FAT): make the file exclusively and
    // write it there, taking it back if the bytes do not all go.
    fd = open(r.host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      failure = errno;
    } else {
      failure = WriteAll(fd, bytes);
      if (close(fd) != 0 && failure == 0) failure = errno;
      if (failure != 0) unlink(r.host_path.c_str());
    }
  }
  if (failure == EEXIST) return doserr::kFileExists;
  return failure == 0 ? doserr::kNone : WriteError(failure);
}

TextReader::TextReader(std::string bytes) : bytes_(std::move(bytes)) {
  end_ = bytes_.find('\x1A');
  if (end_ == std::string::npos) end_ = bytes_.size();
}

std::string TextReader::ReadLine() {
  std::string line;
  while (pos_ < end_) {
    char c = bytes_[pos_++];
    if (c == '\n') break;
    if (c == '\r') {
      if (pos_ < end_ && bytes_[pos_] == '\n') ++pos_;
      break;
    }
    line.push_back(c);
  }
  return line;
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(other.fd_), record_length_(other.record_length_) {
  other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    record_length_ = other.record_length_;
    other.fd_ = -1;
  }
  return *this;
}

RecordFile::~RecordFile() { Close(); }

int RecordFile::Open(const DosFiles& files, std::string_view dos_name, size_t record_length,
                     bool create, bool exclusive_lock) {
  Close();
  Resolved r = files.Resolve(dos_name);
  if (r.error == doserr::kPathNotFound) return r.error;
  int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
  // A read-only file opens for reading only: every write to it then fails.
  int fd = IsReadOnly(r.host_path) ? -1 : open(r.host_path.c_str(), flags, 0644);
  if (fd < 0 && (errno == EACCES || IsReadOnly(r.host_path)))
    fd = open(r.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied;
  if (exclusive_lock) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int rc;
    do {
      rc = fcntl(fd, F_SETLKW, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      // A read-only file cannot take a write lock; go on without one.
      lock.l_type = F_RDLCK;
      fcntl(fd, F_SETLKW, &lock);
    }
  }
  fd_ = fd;
  record_length_ = record_length;
  return doserr::kNone;
}

void RecordFile::Close() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
  fd_ = -1;
}

uint32_t RecordFile::RecordCount() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0 || record_length_ == 0) return 0;
  return static_cast<uint32_t>(static_cast<size_t>(st.st_size) / record_length_);
}

std::string RecordFile::Read(uint32_t k) const {
  std::string record(record_length_, '\0');
  if (fd_ < 0 || k == 0) return record;
  off_t at = static_cast<off_t>(k - 1) * static_cast<off_t>(record_length_);
  size_t done = 0;
  while (done < record_length_) {
    ssize_t n = pread(fd_, record.data() + done, record_length_ - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return record;
}

std::string RecordFile::ReadRecords(uint32_t first, uint32_t count) const {
  if (fd_ < 0 || first == 0 || record_length_ == 0) return {};
  std::string bytes(static_cast<size_t>(count) * record_length_, '\0');
  off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(record_length_);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pread(fd_, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done - done % record_length_);
  return bytes;
}

int RecordFile::Write(uint32_t k, std::string_view bytes) {
  if (fd_ < 0 || k == 0) return doserr::kAccessDenied;
  std::string record(bytes.substr(0, record_length_));
  record.resize(record_length_, '\0');
  struct stat st {};
  off_t old_size = fstat(fd_, &st) == 0 ? st.st_size : -1;
  off_t at = static_cast<off_t>(k - 1) * static_cast<off_t>(record_length_);
  size_t done = 0;
  while (done < record_length_) {
    ssize_t n = pwrite(fd_, record.data() + done, record_length_ - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int failure = n < 0 ? errno : ENOSPC;
      // A disk that filled up mid-record: take back the part that went out.
      if (old_size >= 0 && at + static_cast<off_t>(record_length_) > old_size)
        if (ftruncate(fd_, old_size) != 0) {
        }
      return WriteError(failure);
    }
    done += static_cast<size_t>(n);
  }
  return doserr::kNone;
}

}  // namespace pc
