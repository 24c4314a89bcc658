#pragma once
// A file system in memory for the door's tests, that fails where it is told:
// an open for writing, the n-th read or write, a disk that is full, a rename,
// a link, a removal.
// Permissions act as for a user who is not root (user and group 1000): a file
// without write bits cannot be opened for writing, a folder without them
// takes no new name and loses none, and a file cannot be given to another
// owner. Another process's lock can be held on a file, and the steps that
// put data on the disk are logged.
//
// Two of the door's promises are checked on every call, so that breaking one
// fails the test that made the call: every file made beside another (a
// name with the temporary mark) is made afresh, O_CREAT | O_EXCL |
// O_NOFOLLOW; and locks behave as fcntl's: a lock belongs to the process and
// goes when any descriptor of that file closes, which the log of accesses
// shows descriptor by descriptor.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/file_system.h"

namespace testing_support {

class FakeFileSystem : public pc::FileSystem {
 public:
  /// The steps a fault can stop.
  enum class Step {
    kOpen,    ///< an open for writing
    kRead,    ///< a read
    kWrite,   ///< a write
    kRename,  ///< a rename onto or from the file
    kLink,    ///< a link that would make the file
    kRemove,  ///< a removal of the file
  };

  FakeFileSystem();

  // --- Setting the files up and looking at them ---
  int MakeDirectory(const std::string& path, uint32_t mode = 0755) override;
  void WriteFile(const std::string& path, const std::string& bytes, uint32_t mode = 0644);
  /// The file's bytes, or nullopt when there is none.
  std::optional<std::string> ReadFile(const std::string& path) const;
  /// chmod: 0444 makes a file read-only, 0555 a folder unwritable.
  void ChangeMode(const std::string& path, uint32_t mode);
  /// The names in a folder, "." and ".." aside.
  std::vector<std::string> Names(const std::string& dir) const;

  // --- Faults ---
  /// The `nth` time (from 1; 0 for every time) `step` acts on a file whose
  /// name begins with `name` (so the new files beside it count too), it fails
  /// with `error`.
  void Fail(Step step, const std::string& name, int error, int nth = 1);
  /// A file whose name begins with `name` cannot grow: a write past its end
  /// does what fits in the bytes it has, and the next one finds no room.
  void FullFor(const std::string& name);
  /// The whole disk has only this many bytes left (none by default).
  void FillDisk(uint64_t free_bytes = 0) { free_bytes_ = free_bytes; }
  /// Locks taken on files whose name begins with `name`.
  int LocksTaken(const std::string& name) const;
  /// Another process holds a lock on the file of this path (until released).
  void HoldLock(const std::string& path) { held_.push_back(Normalised(path)); }
  void ReleaseLocks() { held_.clear(); }
  /// The owner and group a file has (1000 and 1000 unless changed).
  void ChangeOwner(const std::string& path, uint32_t owner, uint32_t group);
  /// What the n-th call that changes the disk throws once KillAt(n) is set:
  /// the process is killed just before that call, and nothing more of it runs.
  struct Killed {};
  /// Kills at the n-th call (from 1) that changes the disk from now on: an
  /// open that may create or write, a write, a cut, a mode or owner change,
  /// a sync, a rename, a link, a removal, a folder's sync. 0: never.
  void KillAt(int n) {
    kill_at_ = n;
    changes_ = 0;
  }
  /// The calls that changed the disk since the last KillAt.
  int changes() const { return changes_; }
  /// Processes that run, for telling a live node's files from stale ones.
  void Runs(int pid) { running_.push_back(pid); }
  /// What was put on the disk, in order: "sync NAME" for a file's data,
  /// "rename FROM TO", "link FROM TO", "syncdir FOLDER" (paths in full).
  const std::vector<std::string>& events() const { return events_; }

  /// One step taken on an open file.
  struct Access {
    enum class Op : uint8_t { kLock, kUnlock, kRead, kWrite };
    Op op;
    std::string path;  ///< in full, as opened
    int fd;            ///< the descriptor it went through (for kUnlock, the one closed)
    uint64_t offset = 0;
    uint64_t size = 0;
    /// The descriptor whose lock this process held on the file then (for
    /// kUnlock, the one let go); 0 for none.
    int lock_fd = 0;
  };
  /// Every lock, release, read and write on an open file, in order.
  const std::vector<Access>& accesses() const { return accesses_; }
  /// The path in the form the fake keeps paths in.
  static std::string Normalised(const std::string& path);

  [[nodiscard]] Opened Open(const std::string& path, int flags, uint32_t mode) override;
  [[nodiscard]] int Status(const std::string& path, pc::FileStatus& status, bool follow_links = true) override;
  [[nodiscard]] int CheckWritable(const std::string& path) override;
  [[nodiscard]] int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  [[nodiscard]] int Rename(const std::string& from, const std::string& to) override;
  [[nodiscard]] int Link(const std::string& existing, const std::string& new_path) override;
  [[nodiscard]] int Remove(const std::string& path) override;
  [[nodiscard]] int ResolveLinks(const std::string& path, std::string& resolved) override;
  [[nodiscard]] int SyncDirectory(const std::string& path) override;
  bool ProcessRuns(int pid) override;

  struct Node {
    bool directory = false;
    uint32_t mode = 0644;
    std::string data;
    uint32_t owner = 1000;
    uint32_t group = 1000;
  };

 private:
  friend class FakeFile;
  struct Fault {
    Step step;
    std::string name;
    int error;
    int nth;
    int seen = 0;
  };

  /// The error a fault sets for this step on this path, or 0.
  int Faulted(Step step, const std::string& path);
  /// How many bytes a file may grow by.
  uint64_t RoomToGrow(const std::string& path) const;
  void Grew(uint64_t bytes);
  void Shrank(uint64_t bytes);
  std::shared_ptr<Node> Find(const std::string& path) const;
  /// How many names the node has (hard links).
  int NamesOf(const Node& node) const;
  void Describe(const Node& node, pc::FileStatus& status) const;
  /// 0 when the folder holding `path` exists and may take or lose a name.
  int FolderWritable(const std::string& path) const;
  void Locked(const std::string& path) { locks_.push_back(path); }
  /// The descriptor holding this process's lock on the node; 0 for none.
  int LockHolder(const Node& node) const;
  /// Notes an access through `fd`, with the node's lock holder.
  void Accessed(Access::Op op, const std::string& path, const Node& node, int fd, uint64_t offset, uint64_t size);
  /// A descriptor of the node closes: this process's lock on it goes.
  void Closed(const std::string& path, const Node& node, int fd);
  /// Counts a call that changes the disk, and throws Killed at the one asked.
  void Changing() {
    if (++changes_ == kill_at_) throw Killed{};
  }

  std::map<std::string, std::shared_ptr<Node>> nodes_;  // by normalised path
  std::vector<Fault> faults_;
  std::vector<std::string> full_;
  std::optional<uint64_t> free_bytes_;
  std::vector<std::string> locks_;
  std::vector<std::string> held_;
  std::vector<int> running_;
  std::vector<std::string> events_;
  std::vector<Access> accesses_;
  /// This process's locks: by node, the descriptor that took each.
  std::map<const Node*, int> lock_holders_;
  int next_fd_ = 3;
  int kill_at_ = 0;
  int changes_ = 0;
};

}  // namespace testing_support
