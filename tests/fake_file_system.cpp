/*
 * Keeps a whole file tree in memory as a map from normalised path to a shared node, so hard links
 * are two paths on one node and an open file outlives the removal of its name. Open checks flags,
 * permissions and faults, then hands out a FakeFile that works on the node and reports back for
 * faults, free space, locks and logs. Calls that change the disk pass through Changing before they
 * touch anything, so a kill leaves the tree as the previous call left it. Errors come back as
 * errno values, negated from reads and writes.
 */
#include "fake_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "pc/dos_files.h"

namespace testing_support {

namespace {

using Node = FakeFileSystem::Node;
using Access = FakeFileSystem::Access;

/// How every file made beside another must be opened: made afresh, never
/// over a file that is there, never through a link planted under its name.
constexpr int kAfresh = O_CREAT | O_EXCL | O_NOFOLLOW;

}  // namespace

/// An absolute path with "." and ".." worked out and no doubled slashes.
std::string FakeFileSystem::Normalised(const std::string& path) {
  // Traced: "/bbs/./node1/../DOOR.SYS" collects "bbs", skips ".", takes "node1" and drops it again
  // at "..", then adds "DOOR.SYS", giving "/bbs/DOOR.SYS". A path without a leading slash is taken
  // from the root.
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    // The last part has no slash after it; taking the end of the string as its slash sets the next
    // start past the end, which ends the loop.
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(at, slash - at);
    if (part == "..") {
      // As in a real tree, ".." at the root stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

namespace {

// Needs a normalised path, which has a slash at its start: "/bbs/DOOR.SYS" gives "/bbs", "/bbs"
// gives "/", and the root is its own parent.
std::string Parent(const std::string& normalised) {
  size_t slash = normalised.find_last_of('/');
  return slash == 0 ? "/" : normalised.substr(0, slash);
}

// With no slash, npos + 1 wraps to 0 and the whole string is the name.
std::string LastName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool Begins(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }


}  // namespace

// One open descriptor. It keeps a reference to the file system, which must outlive it, and shares
// the node, so changes show at once through other descriptors and names of the same file.
class FakeFile : public pc::File {
 public:
  FakeFile(FakeFileSystem& fs, std::string path, std::shared_ptr<Node> node, bool readable, bool writable, int fd)
      : fs_(fs), path_(std::move(path)), node_(std::move(node)), readable_(readable), writable_(writable), fd_(fd) {}
  // Close never goes through Changing, so no Killed can be thrown from here while an earlier one
  // unwinds the stack.
  ~FakeFile() override { static_cast<void>(Close()); }

  [[nodiscard]] int64_t Read(char* data, size_t size) override {
    int64_t n = ReadAt(data, size, position_);
    // The position moves only by what was really read; an error or the end of the file leaves it
    // where it was.
    if (n > 0) position_ += static_cast<uint64_t>(n);
    return n;
  }
  [[nodiscard]] int64_t ReadAt(char* data, size_t size, uint64_t offset) override {
    if (!readable_) return -EBADF;
    // Logged before the fault is looked up, with the size asked for, so a read that fails or comes
    // up short is in the log too.
    fs_.Accessed(Access::Op::kRead, path_, *node_, fd_, offset, size);
    if (int error = fs_.Faulted(FakeFileSystem::Step::kRead, path_)) return -error;
    const std::string& bytes = node_->data;
    if (offset >= bytes.size()) return 0;
    size_t n = std::min(size, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(data, bytes.data() + offset, n);
    return static_cast<int64_t>(n);
  }
  // Bytes already in the file can be overwritten on a full disk; only growth needs room. With 10
  // bytes in the file and 4 free, 8 bytes at offset 8 would end at 16 but are cut at 14: 6 are
  // written and returned, and a next write at 14 gets ENOSPC.
  [[nodiscard]] int64_t WriteAt(const char* data, size_t size, uint64_t offset) override {
    if (!writable_) return -EBADF;
    fs_.Changing();
    fs_.Accessed(Access::Op::kWrite, path_, *node_, fd_, offset, size);
    if (int error = fs_.Faulted(FakeFileSystem::Step::kWrite, path_)) return -error;
    std::string& bytes = node_->data;
    uint64_t end = offset + size;
    if (end > bytes.size()) {
      uint64_t room = fs_.RoomToGrow(path_);
      // Unlimited room is the largest uint64_t, and adding it to the size would wrap round; the
      // cap keeps the sum in range.
      uint64_t last = bytes.size() + std::min<uint64_t>(room, std::numeric_limits<uint32_t>::max());
      if (offset >= last) return -ENOSPC;
      end = std::min(end, last);
      // Asked again because the cut may have brought the end back to the present size, leaving a
      // plain overwrite.
      if (end > bytes.size()) {
        fs_.Grew(end - bytes.size());
        // A write that starts past the end fills the gap with zeros, and the gap counts as used
        // space.
        bytes.resize(static_cast<size_t>(end), '\0');
      }
    }
    size_t n = static_cast<size_t>(end - offset);
    std::memcpy(bytes.data() + offset, data, n);
    return static_cast<int64_t>(n);
  }
  [[nodiscard]] int Status(pc::FileStatus& status) override {
    fs_.Describe(*node_, status);
    return 0;
  }
  [[nodiscard]] int Truncate(uint64_t size) override {
    if (!writable_) return EBADF;
    fs_.Changing();
    std::string& bytes = node_->data;
    // The free space moves by the difference alone: cutting 100 bytes to 30 gives 70 back.
    if (size < bytes.size()) fs_.Shrank(bytes.size() - size);
    if (size > bytes.size()) fs_.Grew(size - bytes.size());
    bytes.resize(static_cast<size_t>(size), '\0');
    return 0;
  }
  [[nodiscard]] int SetMode(uint32_t mode) override {
    fs_.Changing();
    node_->mode = mode;
    return 0;
  }
  [[nodiscard]] int SetOwner(uint32_t owner, uint32_t group) override {
    fs_.Changing();
    // The user without root may only keep the file as its own; giving it to another owner or group
    // is refused. The call has been counted as a change by then.
    if (owner != 1000 || group != 1000) return EPERM;
    node_->owner = owner;
    node_->group = group;
    return 0;
  }
  [[nodiscard]] int Sync() override {
    fs_.Changing();
    fs_.events_.push_back("sync " + path_);
    return 0;
  }
  [[nodiscard]] int TryLock(bool exclusive) override {
    // As with fcntl, an exclusive lock needs a descriptor open for writing and a shared one a
    // descriptor open for reading.
    if (exclusive ? !writable_ : !readable_) return EBADF;
    // Compares nodes and not paths, so a lock held under one name also refuses the file's other
    // hard links. A refused try is neither counted nor logged.
    for (const std::string& held : fs_.held_)
      if (fs_.Find(held) == node_) return EAGAIN;
    fs_.Locked(path_);
    // One entry for each node: a second lock through another descriptor of this process succeeds
    // and takes over the entry.
    fs_.lock_holders_[node_.get()] = fd_;
    fs_.Accessed(Access::Op::kLock, path_, *node_, fd_, 0, 0);
    return 0;
  }
  [[nodiscard]] int Close() override {
    // Only the first close counts. Without the flag, the destructor would close again and could
    // drop a lock taken since through another descriptor of the file.
    if (!closed_) fs_.Closed(path_, *node_, fd_);
    closed_ = true;
    return 0;
  }
  // The fake cannot sleep in the kernel: a lock held elsewhere cuts the wait
  // short at once, as a signal would, and the door tries again after a tick.
  [[nodiscard]] int WaitLock(bool exclusive) override {
    int refused = TryLock(exclusive);
    // Only EAGAIN becomes EINTR; a descriptor opened the wrong way still gets EBADF.
    return refused == EAGAIN ? EINTR : refused;
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  // Keeps the node alive, and with it the address that keys its lock, until the destructor has
  // closed the descriptor.
  std::shared_ptr<Node> node_;
  bool readable_;
  bool writable_;
  int fd_;
  bool closed_ = false;
  uint64_t position_ = 0;
};

// The root must be there from the start, since a file can only be made in a folder that exists.
FakeFileSystem::FakeFileSystem() { nodes_["/"] = std::make_shared<Node>(Node{true, 0755, {}}); }

int FakeFileSystem::MakeDirectory(const std::string& path, uint32_t mode) {
  const std::string at = Normalised(path);
  Changing();
  if (Find(at)) return EEXIST;
  // A test's own folders may come before their parents; the door's find them there.
  if (Find(Parent(at)))
    if (int error = FolderWritable(at)) return error;
  nodes_[at] = std::make_shared<Node>(Node{true, mode, {}});
  return 0;
}

void FakeFileSystem::WriteFile(const std::string& path, const std::string& bytes, uint32_t mode) {
  // Puts a new node under the name instead of changing the old one: open descriptors and other
  // hard links keep the old bytes. Permissions, faults, free space and the count of changes play
  // no part in this set-up call.
  nodes_[Normalised(path)] = std::make_shared<Node>(Node{false, mode, bytes});
}

std::optional<std::string> FakeFileSystem::ReadFile(const std::string& path) const {
  std::shared_ptr<Node> node = Find(path);
  if (!node || node->directory) return std::nullopt;
  return node->data;
}

void FakeFileSystem::ChangeMode(const std::string& path, uint32_t mode) {
  if (std::shared_ptr<Node> node = Find(path)) node->mode = mode;
}

std::vector<std::string> FakeFileSystem::Names(const std::string& dir) const {
  std::vector<std::string> names;
  // The cast is needed because the interface's listing is not const; the fake's own changes
  // nothing but the names passed in.
  if (const_cast<FakeFileSystem*>(this)->ListDirectory(dir, names) != 0) return {};
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n == "." || n == ".."; }),
              names.end());
  return names;
}

void FakeFileSystem::Fail(Step step, const std::string& name, int error, int nth) {
  faults_.push_back(Fault{step, name, error, nth});
}

void FakeFileSystem::FullFor(const std::string& name) { full_.push_back(name); }

int FakeFileSystem::LocksTaken(const std::string& name) const {
  // Matches by beginning, so files made beside the named one count too, and repeated locks on one
  // file count each time.
  return static_cast<int>(
      std::count_if(locks_.begin(), locks_.end(), [&](const std::string& path) { return Begins(LastName(path), name); }));
}

int FakeFileSystem::LockHolder(const Node& node) const {
  auto held = lock_holders_.find(&node);
  return held == lock_holders_.end() ? 0 : held->second;
}

void FakeFileSystem::Accessed(Access::Op op, const std::string& path, const Node& node, int fd, uint64_t offset,
                              uint64_t size) {
  // The holder is looked up at this moment, so the entry shows which descriptor's lock covered the
  // access, even when it went through another.
  accesses_.push_back({op, path, fd, offset, size, LockHolder(node)});
}

// A lock goes with whichever descriptor of the file closes first. If 3 took it and 4 closes, the
// entry has fd 4 and lock_fd 3, and later accesses through 3 show 0.
void FakeFileSystem::Closed(const std::string& path, const Node& node, int fd) {
  const int holder = LockHolder(node);
  if (holder == 0) return;
  accesses_.push_back({Access::Op::kUnlock, path, fd, 0, 0, holder});
  lock_holders_.erase(&node);
}

int FakeFileSystem::Faulted(Step step, const std::string& path) {
  const std::string name = LastName(Normalised(path));
  for (Fault& fault : faults_) {
    if (fault.step != step || !Begins(name, fault.name)) continue;
    // Counts matching calls only, so with nth 2 the first passes, the second fails and the third
    // passes again. The first fault to strike ends the search, and those set after it do not count
    // that call.
    ++fault.seen;
    if (fault.nth == 0 || fault.seen == fault.nth) return fault.error;
  }
  return 0;
}

uint64_t FakeFileSystem::RoomToGrow(const std::string& path) const {
  const std::string name = LastName(Normalised(path));
  for (const std::string& full : full_)
    if (Begins(name, full)) return 0;
  // No value set means a disk without limit; a file named in FullFor gets no room whatever the
  // disk has left.
  return free_bytes_ ? *free_bytes_ : std::numeric_limits<uint64_t>::max();
}

void FakeFileSystem::Grew(uint64_t bytes) {
  // Stops at zero, since an unsigned count would wrap to a huge amount of free space.
  if (free_bytes_) *free_bytes_ -= std::min(bytes, *free_bytes_);
}

void FakeFileSystem::Shrank(uint64_t bytes) {
  if (free_bytes_) *free_bytes_ += bytes;
}

std::shared_ptr<Node> FakeFileSystem::Find(const std::string& path) const {
  auto it = nodes_.find(Normalised(path));
  return it == nodes_.end() ? nullptr : it->second;
}

int FakeFileSystem::NamesOf(const Node& node) const {
  return static_cast<int>(
      std::count_if(nodes_.begin(), nodes_.end(), [&](const auto& entry) { return entry.second.get() == &node; }));
}

int FakeFileSystem::FolderWritable(const std::string& path) const {
  std::shared_ptr<Node> folder = Find(Parent(Normalised(path)));
  if (!folder) return ENOENT;
  if (!folder->directory) return ENOTDIR;
  // Looks at the owner's write bit alone: 0755 passes, 0555 gives EACCES.
  return (folder->mode & 0200) ? 0 : EACCES;
}

FakeFileSystem::Opened FakeFileSystem::Open(const std::string& path, int flags, uint32_t mode) {
  const std::string at = Normalised(path);
  const int access = flags & O_ACCMODE;
  const bool writing = access != O_RDONLY;
  // Fails the running test but lets the open go on, so the rest of the test still shows its
  // result.
  if ((flags & O_CREAT) && LastName(at).find(pc::kTemporaryMark) != std::string::npos && (flags & kAfresh) != kAfresh)
    ADD_FAILURE() << "a file beside another opened without O_CREAT | O_EXCL | O_NOFOLLOW: " << at;
  if (writing || (flags & O_CREAT)) Changing();
  if (writing)
    if (int error = Faulted(Step::kOpen, at)) return {nullptr, error};
  std::shared_ptr<Node> node = Find(at);
  if (node) {
    // Comes before the permission checks, so an exclusive create reports EEXIST even for a folder
    // or a file it could not open.
    if ((flags & O_CREAT) && (flags & O_EXCL)) return {nullptr, EEXIST};
    if (node->directory) return {nullptr, EISDIR};
    if (writing && !(node->mode & 0200)) return {nullptr, EACCES};
    if (access != O_WRONLY && !(node->mode & 0400)) return {nullptr, EACCES};
    if ((flags & O_TRUNC) && writing) {
      // Emptying the file gives its space back at once, and other descriptors of the node see it
      // empty.
      Shrank(node->data.size());
      node->data.clear();
    }
  } else {
    if (!(flags & O_CREAT)) return {nullptr, ENOENT};
    if (int error = FolderWritable(at)) return {nullptr, error};
    // The mode is not checked against this open: as on a real system, a file made read-only can be
    // written through the descriptor that made it.
    node = std::make_shared<Node>(Node{false, mode & 07777, {}});
    nodes_[at] = node;
  }
  // Numbers start at 3 and are not reused, so each descriptor can be told apart in the log and 0
  // is free to mean no lock.
  return {std::make_unique<FakeFile>(*this, at, node, access != O_WRONLY, writing, next_fd_++), 0};
}

void FakeFileSystem::Describe(const Node& node, pc::FileStatus& status) const {
  status = {};
  status.type = node.directory ? pc::FileType::kDirectory : pc::FileType::kRegular;
  status.mode = node.mode;
  status.size = node.data.size();
  // Counted from the names in the tree, so a removed file that is still open has 0 links.
  status.links = static_cast<uint64_t>(NamesOf(node));
  status.owner = node.owner;
  status.group = node.group;
  status.device = 1;
  // The node's address serves as its number: hard links share it, and two files that exist
  // together differ.
  status.inode = reinterpret_cast<uintptr_t>(&node);
}

int FakeFileSystem::Status(const std::string& path, pc::FileStatus& status, bool) {
  std::shared_ptr<Node> node = Find(path);
  if (!node) return ENOENT;
  Describe(*node, status);
  return 0;
}

int FakeFileSystem::CheckWritable(const std::string& path) {
  std::shared_ptr<Node> node = Find(path);
  if (!node) return ENOENT;
  return (node->mode & 0200) ? 0 : EACCES;
}

int FakeFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  const std::string dir = Normalised(path);
  std::shared_ptr<Node> node = Find(dir);
  if (!node) return ENOENT;
  if (!node->directory) return ENOTDIR;
  names = {".", ".."};
  // The slash keeps "/bbs2/A" out of a listing of "/bbs". The root already ends in one.
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  // Takes direct children only: for "/bbs", "/bbs/node1" is listed and "/bbs/node1/DOOR.SYS" is
  // not, having another slash after the prefix. The size check keeps the root from listing itself.
  for (const auto& [name, child] : nodes_)
    if (Begins(name, prefix) && name.size() > prefix.size() && name.find('/', prefix.size()) == std::string::npos)
      names.push_back(name.substr(prefix.size()));
  return 0;
}

int FakeFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string source = Normalised(from), target = Normalised(to);
  Changing();
  // Looked up under the new name, before anything has moved, so a failed rename leaves both files
  // as they were.
  if (int error = Faulted(Step::kRename, target)) return error;
  std::shared_ptr<Node> node = Find(source);
  if (!node) return ENOENT;
  if (node->directory) return EINVAL;  // no test renames a folder
  if (int error = FolderWritable(source)) return error;
  if (int error = FolderWritable(target)) return error;
  if (std::shared_ptr<Node> old = Find(target)) {
    if (old->directory) return EISDIR;
    // The replaced file's space comes back only when this was its last name; another hard link
    // still needs the bytes.
    if (NamesOf(*old) == 1) Shrank(old->data.size());
  }
  nodes_[target] = node;
  nodes_.erase(source);
  // Logged only once done, so refused or failed calls leave no event and the log can prove the
  // order of syncs and renames.
  events_.push_back("rename " + source + " " + target);
  return 0;
}

int FakeFileSystem::Link(const std::string& existing, const std::string& new_path) {
  const std::string target = Normalised(new_path);
  Changing();
  if (int error = Faulted(Step::kLink, target)) return error;
  std::shared_ptr<Node> node = Find(existing);
  if (!node) return ENOENT;
  if (node->directory) return EPERM;
  // A link never replaces a file that is there, unlike a rename.
  if (Find(target)) return EEXIST;
  if (int error = FolderWritable(target)) return error;
  nodes_[target] = node;
  events_.push_back("link " + Normalised(existing) + " " + target);
  return 0;
}

int FakeFileSystem::Remove(const std::string& path) {
  Changing();
  const std::string at = Normalised(path);
  if (int error = Faulted(Step::kRemove, at)) return error;
  std::shared_ptr<Node> node = Find(at);
  if (!node) return ENOENT;
  if (node->directory) return EISDIR;
  if (int error = FolderWritable(at)) return error;
  // Must come before the erase, while this name still counts among the node's.
  if (NamesOf(*node) == 1) Shrank(node->data.size());
  nodes_.erase(at);
  return 0;
}

void FakeFileSystem::ChangeOwner(const std::string& path, uint32_t owner, uint32_t group) {
  if (std::shared_ptr<Node> node = Find(path)) {
    node->owner = owner;
    node->group = group;
  }
}

int FakeFileSystem::ResolveLinks(const std::string& path, std::string& resolved) {
  if (!Find(path)) return ENOENT;
  resolved = Normalised(path);  // no links here
  return 0;
}

int FakeFileSystem::SyncDirectory(const std::string& path) {
  Changing();
  std::shared_ptr<Node> node = Find(path);
  if (!node) return ENOENT;
  if (!node->directory) return ENOTDIR;
  events_.push_back("syncdir " + Normalised(path));
  return 0;
}

bool FakeFileSystem::ProcessRuns(int pid) {
  return std::find(running_.begin(), running_.end(), pid) != running_.end();
}

}  // namespace testing_support
