#pragma once
// A file system in memory for the door's tests, that fails where it is told:
// an open for writing, the n-th write, a disk that is full, a rename, a link.
// Permissions act as for a user who is not root: a file without write bits
// cannot be opened for writing, and a folder without them takes no new name
// and loses none.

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
    kWrite,   ///< a write
    kRename,  ///< a rename onto or from the file
    kLink,    ///< a link that would make the file
  };

  FakeFileSystem();

  // --- Setting the files up and looking at them ---
  void MakeDirectory(const std::string& path, uint32_t mode = 0755);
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

  Opened Open(const std::string& path, int flags, uint32_t mode) override;
  int Status(const std::string& path, pc::FileStatus& status, bool follow_links = true) override;
  int CheckWritable(const std::string& path) override;
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Link(const std::string& existing, const std::string& new_path) override;
  int Remove(const std::string& path) override;

  struct Node {
    bool directory = false;
    uint32_t mode = 0644;
    std::string data;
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
  /// 0 when the folder holding `path` exists and may take or lose a name.
  int FolderWritable(const std::string& path) const;
  void Locked(const std::string& path) { locks_.push_back(path); }

  std::map<std::string, std::shared_ptr<Node>> nodes_;  // by normalised path
  std::vector<Fault> faults_;
  std::vector<std::string> full_;
  std::optional<uint64_t> free_bytes_;
  std::vector<std::string> locks_;
};

}  // namespace testing_support
