#include "pc/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/unique_fd.h"

namespace pc {

namespace {

/// 0, or the errno of a call that answered -1.
int Outcome(int rc) { return rc == 0 ? 0 : errno; }

/// A byte count, or minus the errno; an interrupted call is made again.
template <class Call>
int64_t Transfer(Call call) {
  for (;;) {
    ssize_t n = call();
    if (n >= 0) return n;
    if (errno != EINTR) return -errno;
  }
}

void Fill(FileStatus& status, const struct stat& st) {
  status.directory = S_ISDIR(st.st_mode);
  status.mode = st.st_mode & 07777;
  status.size = static_cast<uint64_t>(st.st_size);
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
  int SetOwner(uint32_t owner, uint32_t group) override { return Outcome(fchown(fd_.get(), owner, group)); }
  int Sync() override { return Outcome(fsync(fd_.get())); }
  int Lock(bool exclusive) override {
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;  // length 0: the whole file, however long it grows
    int rc;
    do {
      rc = fcntl(fd_.get(), F_SETLKW, &lock);
    } while (rc != 0 && errno == EINTR);
    return Outcome(rc);
  }
  int Close() override { return fd_.Close(); }

 private:
  UniqueFd fd_;
};

}  // namespace

FileSystem::Opened HostFileSystem::Open(const std::string& path, int flags, uint32_t mode) {
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode)));
  if (!fd) return {nullptr, errno};
  return {std::make_unique<HostFile>(std::move(fd)), 0};
}

int HostFileSystem::Status(const std::string& path, FileStatus& status, bool follow_links) {
  struct stat st {};
  int rc = follow_links ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
  if (rc != 0) return errno;
  Fill(status, st);
  return 0;
}

int HostFileSystem::CheckWritable(const std::string& path) { return Outcome(access(path.c_str(), W_OK)); }

int HostFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* d = opendir(path.c_str());
  if (!d) return errno;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  return 0;
}

int HostFileSystem::Rename(const std::string& from, const std::string& to) {
  return Outcome(rename(from.c_str(), to.c_str()));
}

int HostFileSystem::Link(const std::string& existing, const std::string& new_path) {
  return Outcome(link(existing.c_str(), new_path.c_str()));
}

int HostFileSystem::Remove(const std::string& path) { return Outcome(unlink(path.c_str())); }

}  // namespace pc
