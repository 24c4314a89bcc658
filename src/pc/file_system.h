#pragma once
// The host's files as the virtual PC's DOS reaches them: a few calls in POSIX
// terms, each answering 0 (or a byte count) or an errno value. DosFiles and
// RecordFile sit on this and on nothing else, so a test can hand the machine
// a file system of its own that fails where it is told to.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

/// What a name holds.
enum class FileType : uint8_t { kRegular, kDirectory, kLink, kFifo, kDevice, kSocket };

/// What stat tells of a path or an open file.
struct FileStatus {
  FileType type = FileType::kRegular;
  uint32_t mode = 0;  ///< the permission bits (07777)
  uint64_t size = 0;
  uint64_t links = 1;  ///< the names the file has (hard links)
  uint32_t owner = 0;
  uint32_t group = 0;
  uint64_t device = 0;  ///< device and inode: the same pair, the same file
  uint64_t inode = 0;
};

/// Open's answers, beyond errno's, for a name that holds something other than
/// a plain file: such a name is refused at once, never waited on. A folder
/// gives EISDIR.
namespace not_a_file {
inline constexpr int kFifo = 0x10001;
inline constexpr int kDevice = 0x10002;
inline constexpr int kSocket = 0x10003;
}  // namespace not_a_file

/// 0 for a plain file; for anything else the error an open refuses it with
/// (EISDIR, ELOOP for a link not followed, a not_a_file code).
[[nodiscard]] int NotAFileError(FileType type);

/// An open file. Dropping it closes it, which releases its lock.
class File {
 public:
  virtual ~File() = default;
  /// Reads at the file's own position: the bytes read (0 at the end) or
  /// minus the errno.
  [[nodiscard]] virtual int64_t Read(char* data, size_t size) = 0;
  /// Reads and writes at an offset, the position left alone: the bytes
  /// done or minus the errno. A write may do fewer bytes than asked (a disk
  /// that filled up), and the next one then tells why.
  [[nodiscard]] virtual int64_t ReadAt(char* data, size_t size, uint64_t offset) = 0;
  [[nodiscard]] virtual int64_t WriteAt(const char* data, size_t size, uint64_t offset) = 0;
  [[nodiscard]] virtual int Status(FileStatus& status) = 0;
  [[nodiscard]] virtual int Truncate(uint64_t size) = 0;
  [[nodiscard]] virtual int SetMode(uint32_t mode) = 0;
  /// fchown(2): EPERM when the process may not give the file that owner.
  [[nodiscard]] virtual int SetOwner(uint32_t owner, uint32_t group) = 0;
  /// Puts what was written on the disk.
  [[nodiscard]] virtual int Sync() = 0;
  /// Tries to lock the whole file without waiting: for writing when
  /// `exclusive`, else for reading. EAGAIN while another process holds a
  /// lock that stands in the way.
  [[nodiscard]] virtual int TryLock(bool exclusive) = 0;
  /// Locks the whole file as TryLock does, but waits in the kernel while
  /// another process's lock stands in the way, so the lock is taken the
  /// moment it is let go: 0 once locked, EINTR when a signal cut the wait
  /// short, EDEADLK when waiting would close a circle of waits.
  [[nodiscard]] virtual int WaitLock(bool exclusive) = 0;
  /// Closes now, telling whether the last data went.
  [[nodiscard]] virtual int Close() = 0;
};

/// Writes all the bytes at an offset: 0, or the errno (ENOSPC for a write
/// that made no headway).
[[nodiscard]] int WriteAllAt(File& file, std::string_view bytes, uint64_t offset);
/// Reads up to `size` bytes at an offset into `bytes` (fewer at the end of
/// the file): 0 or the errno.
[[nodiscard]] int ReadAllAt(File& file, size_t size, uint64_t offset, std::string& bytes);

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// An open file, or the errno that kept it from opening.
  struct Opened {
    std::unique_ptr<File> file;
    int error = 0;
  };
  /// Opens with open(2)'s access and creation flags (O_RDONLY, O_WRONLY,
  /// O_RDWR, O_CREAT, O_EXCL, O_TRUNC, O_NOFOLLOW); `mode` is a new file's
  /// permissions. Only a plain file opens: the open never waits (a FIFO with
  /// no writer, a device), and anything but a plain file is refused with
  /// EISDIR or a not_a_file code. No descriptor is ever inherited by a child.
  [[nodiscard]] virtual Opened Open(const std::string& path, int flags, uint32_t mode) = 0;
  /// stat(2), or lstat(2) when `follow_links` is false.
  [[nodiscard]] virtual int Status(const std::string& path, FileStatus& status, bool follow_links = true) = 0;
  /// access(2) for writing: 0 when this process may write the path.
  [[nodiscard]] virtual int CheckWritable(const std::string& path) = 0;
  /// Every name in a directory as readdir gives them, "." and ".." included.
  [[nodiscard]] virtual int ListDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  /// Each name in a directory in turn, as ListDirectory gives them, until
  /// `visit` answers false: a look through a folder of a million names holds
  /// one at a time. The default goes through ListDirectory.
  [[nodiscard]] virtual int ForEachName(const std::string& path,
                                        const std::function<bool(std::string_view name)>& visit);
  /// rename(2): replaces `to` at once.
  [[nodiscard]] virtual int Rename(const std::string& from, const std::string& to) = 0;
  /// link(2): never replaces `new_path` (EEXIST when it is there).
  [[nodiscard]] virtual int Link(const std::string& existing, const std::string& new_path) = 0;
  /// unlink(2).
  [[nodiscard]] virtual int Remove(const std::string& path) = 0;
  /// The path with every symbolic link in it followed (realpath(3)).
  [[nodiscard]] virtual int ResolveLinks(const std::string& path, std::string& resolved) = 0;
  /// Puts a folder's names on the disk (fsync of the folder), so that a
  /// rename or a link into it outlasts a power cut.
  [[nodiscard]] virtual int SyncDirectory(const std::string& path) = 0;
  /// mkdir(2): EEXIST when the name is taken.
  [[nodiscard]] virtual int MakeDirectory(const std::string& path, uint32_t mode) = 0;
  /// True while a process of that number runs on this host, for telling a
  /// file another node is writing from one an interrupted node left behind.
  virtual bool ProcessRuns(int pid) = 0;
};

/// The host's own file system, straight onto the POSIX calls.
class HostFileSystem : public FileSystem {
 public:
  [[nodiscard]] Opened Open(const std::string& path, int flags, uint32_t mode) override;
  [[nodiscard]] int Status(const std::string& path, FileStatus& status, bool follow_links = true) override;
  [[nodiscard]] int CheckWritable(const std::string& path) override;
  [[nodiscard]] int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  [[nodiscard]] int ForEachName(const std::string& path,
                                const std::function<bool(std::string_view name)>& visit) override;
  [[nodiscard]] int Rename(const std::string& from, const std::string& to) override;
  [[nodiscard]] int Link(const std::string& existing, const std::string& new_path) override;
  [[nodiscard]] int Remove(const std::string& path) override;
  [[nodiscard]] int ResolveLinks(const std::string& path, std::string& resolved) override;
  [[nodiscard]] int SyncDirectory(const std::string& path) override;
  [[nodiscard]] int MakeDirectory(const std::string& path, uint32_t mode) override;
  bool ProcessRuns(int pid) override;
};

}  // namespace pc
