/*
 * Carries file operations to the POSIX calls of the host and reports each outcome as 0 or an errno
 * value, so callers need not read errno themselves. Opening a path yields a HostFile that holds
 * the descriptor, and only after the opened object has proved to be a regular file. Reads and
 * writes answer with a byte count or a negated errno and may fall short; WriteAllAt and ReadAllAt
 * loop over them to move a whole block. Path operations such as rename, link and folder sync keep
 * no state between calls.
 */
#include "pc/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "pc/unique_fd.h"

namespace pc {

namespace {

/// 0, or the errno of a call that answered -1.
[[nodiscard]] int Outcome(int rc) { return rc == 0 ? 0 : errno; }

/// A byte count, or minus the errno; an interrupted call is made again.
template <class Call>
[[nodiscard]] int64_t Transfer(Call call) {
  // Only EINTR repeats the call; a short count goes back as it is, for the caller to continue
  // from.
  for (;;) {
    ssize_t n = call();
    if (n >= 0) return n;
    if (errno != EINTR) return -errno;
  }
}

FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kRegular;
  if (S_ISDIR(mode)) return FileType::kDirectory;
  if (S_ISLNK(mode)) return FileType::kLink;
  if (S_ISFIFO(mode)) return FileType::kFifo;
  if (S_ISSOCK(mode)) return FileType::kSocket;
  return FileType::kDevice;
}

void Fill(FileStatus& status, const struct stat& st) {
  status.type = TypeOf(st.st_mode);
  // Keeps the permission, set-id and sticky bits and drops the type bits, which TypeOf has already
  // read.
  status.mode = st.st_mode & 07777;
  status.size = static_cast<uint64_t>(st.st_size);
  status.links = static_cast<uint64_t>(st.st_nlink);
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.device = static_cast<uint64_t>(st.st_dev);
  status.inode = static_cast<uint64_t>(st.st_ino);
}

class HostFile : public File {
 public:
  explicit HostFile(UniqueFd fd) : fd_(std::move(fd)) {}

  int64_t Read(char* data, size_t size) override {
    return Transfer([&] { return ::read(fd_.get(), data, size); });
  }
  int64_t ReadAt(char* data, size_t size, uint64_t offset) override {
    return Transfer([&] { return ::pread(fd_.get(), data, size, static_cast<off_t>(offset)); });
  }
  int64_t WriteAt(const char* data, size_t size, uint64_t offset) override {
    return Transfer([&] { return ::pwrite(fd_.get(), data, size, static_cast<off_t>(offset)); });
  }
  int Status(FileStatus& status) override {
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0) return errno;
    Fill(status, st);
    return 0;
  }
  int Truncate(uint64_t size) override { return Outcome(ftruncate(fd_.get(), static_cast<off_t>(size))); }
  int SetMode(uint32_t mode) override { return Outcome(fchmod(fd_.get(), static_cast<mode_t>(mode))); }
  int SetOwner(uint32_t owner, uint32_t group) override {
    return Outcome(fchown(fd_.get(), static_cast<uid_t>(owner), static_cast<gid_t>(group)));
  }
  int Sync() override { return Outcome(fsync(fd_.get())); }
  int TryLock(bool exclusive) override {
    int rc;
    // SetLock hands back the errno itself, not -1, so the result is compared with EINTR directly.
    do {
      rc = SetLock(F_SETLK, exclusive);
    } while (rc == EINTR);
    if (rc == EACCES) return EAGAIN;  // some systems say so for a held lock
    return rc;
  }
  // Unlike TryLock, a wait broken by a signal is not resumed: EINTR goes back to the caller.
  int WaitLock(bool exclusive) override { return SetLock(F_SETLKW, exclusive); }
  int Close() override { return fd_.Close(); }

 private:
  /// The whole file's write or read lock, by F_SETLK or F_SETLKW.
  int SetLock(int command, bool exclusive) {
    // These locks belong to the process, so closing any other descriptor it has on the same file
    // drops them too.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;  // length 0: the whole file, however long it grows
    return Outcome(fcntl(fd_.get(), command, &lock));
  }

  UniqueFd fd_;
};

}  // namespace

int NotAFileError(FileType type) {
  switch (type) {
    case FileType::kRegular:
      return 0;
    case FileType::kDirectory:
      return EISDIR;
    case FileType::kLink:
      return ELOOP;
    case FileType::kFifo:
      return not_a_file::kFifo;
    case FileType::kSocket:
      return not_a_file::kSocket;
    case FileType::kDevice:
      break;
  }
  return not_a_file::kDevice;
}

// Continues after short writes: if 4 of 10 bytes go in at offset 100, the next call asks for 6 at
// 104. On an error, the bytes already written stay in the file.
int WriteAllAt(File& file, std::string_view bytes, uint64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    int64_t n = file.WriteAt(bytes.data() + done, bytes.size() - done, offset + done);
    if (n < 0) return static_cast<int>(-n);
    // A write that takes nothing would repeat forever, so it counts as a full disk.
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Reaching the end of the file is no error: asking for 8 bytes where 5 remain returns 0 with a
// 5-byte string. After an error the string still has the full asked size, so its length means
// nothing.
int ReadAllAt(File& file, size_t size, uint64_t offset, std::string& bytes) {
  bytes.assign(size, '\0');
  size_t done = 0;
  while (done < size) {
    int64_t n = file.ReadAt(bytes.data() + done, size - done, offset + done);
    if (n < 0) return static_cast<int>(-n);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return 0;
}

FileSystem::Opened HostFileSystem::Open(const std::string& path, int flags, uint32_t mode) {
  // Non-blocking, so that a FIFO or a device under the name cannot hold the
  // open up; what it opened is looked at before anything is read or written.
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode)));
  if (!fd) return {nullptr, errno};
  struct stat st {};
  // The error is copied into the result before fd is destroyed on the way out.
  if (fstat(fd.get(), &st) != 0) return {nullptr, errno};
  if (int refused = NotAFileError(TypeOf(st.st_mode))) return {nullptr, refused};
  // Clears only the non-blocking bit and keeps the other status flags, such as O_APPEND.
  int status_flags = fcntl(fd.get(), F_GETFL);
  if (status_flags >= 0) fcntl(fd.get(), F_SETFL, status_flags & ~O_NONBLOCK);
  return {std::make_unique<HostFile>(std::move(fd)), 0};
}

// Without follow_links a link is reported as kLink itself; with it, a link to nothing gives
// ENOENT.
int HostFileSystem::Status(const std::string& path, FileStatus& status, bool follow_links) {
  struct stat st {};
  int rc = follow_links ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  if (rc != 0) return errno;
  Fill(status, st);
  return 0;
}

// access() judges by the real user id, not the effective one.
int HostFileSystem::CheckWritable(const std::string& path) { return Outcome(access(path.c_str(), W_OK)); }

// Built on ListDirectory, while the host's ListDirectory is built on ForEachName; a class that
// inherits both of these versions would recurse without end.
int FileSystem::ForEachName(const std::string& path, const std::function<bool(std::string_view name)>& visit) {
  std::vector<std::string> names;
  if (int error = ListDirectory(path, names)) return error;
  for (const std::string& name : names)
    if (!visit(name)) break;
  return 0;
}

int HostFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  return ForEachName(path, [&](std::string_view name) {
    names.emplace_back(name);
    return true;
  });
}

int HostFileSystem::ForEachName(const std::string& path, const std::function<bool(std::string_view name)>& visit) {
  DIR* d = opendir(path.c_str());
  if (!d) return errno;
  // The entries "." and ".." are visited too. A visitor must copy a name it wants to keep, since
  // the next readdir may overwrite it.
  while (dirent* e = readdir(d))
    if (!visit(e->d_name)) break;
  closedir(d);
  return 0;
}

// An existing file at the new name is replaced in one step, whereas Link fails with EEXIST and
// leaves it alone.
int HostFileSystem::Rename(const std::string& from, const std::string& to) {
  return Outcome(rename(from.c_str(), to.c_str()));
}

int HostFileSystem::Link(const std::string& existing, const std::string& new_path) {
  return Outcome(link(existing.c_str(), new_path.c_str()));
}

int HostFileSystem::Remove(const std::string& path) { return Outcome(unlink(path.c_str())); }

// Every part of the path must exist; on failure the output string is left untouched.
int HostFileSystem::ResolveLinks(const std::string& path, std::string& resolved) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return errno;
  resolved = buf;
  return 0;
}

int HostFileSystem::SyncDirectory(const std::string& path) {
  // An empty path stands for the current directory.
  UniqueFd fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return errno;
  int rc = fsync(fd.get());
  // Some file systems cannot sync a folder; their names are as safe as they get.
  if (rc != 0 && (errno == EINVAL || errno == EROFS)) return 0;
  return Outcome(rc);
}

int HostFileSystem::MakeDirectory(const std::string& path, uint32_t mode) {
  return Outcome(::mkdir(path.c_str(), static_cast<mode_t>(mode)));
}

bool HostFileSystem::ProcessRuns(int pid) {
  // To kill(), zero and negative numbers mean process groups, so they are turned away first.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only checks for the process; EPERM means it exists but belongs
  // to another user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace pc
