#include "pc/record_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace pc {

namespace {

/// A file replaced this often while a node waited for it is given up on.
constexpr int kMostOpens = 64;

}  // namespace

int RecordFile::Open(const DosFiles& files, std::string_view dos_name, size_t record_length, bool create,
                     bool exclusive_lock, bool follow_links) {
  Close();
  record_length_ = record_length;
  for (int opens = 0; opens < kMostOpens; ++opens) {
    Resolved r = files.Resolve(dos_name);
    if (r.error == doserr::kPathNotFound) return r.error;
    int error = OpenOnce(files, r.host_path, create, exclusive_lock, follow_links);
    if (error != doserr::kNone) return error;
    if (!exclusive_lock) break;
    // Replaced (renamed over) or removed while this node waited for its lock,
    // it is no longer the one its name names: open the name again.
    if (StillNamed(files.file_system(), files.Resolve(dos_name).host_path, follow_links)) break;
    Close();
  }
  if (!file_) return doserr::kLockViolation;
  // A rewrite in place that a killed process left unfinished is settled
  // before a record is read: through this file when it holds the write lock,
  // else under a lock of its own for the while.
  // (A file held under a read lock only is left as it is: a second
  // descriptor's close would let go of that lock.)
  const bool held = exclusive_lock && not_writable_ == 0;
  if (held || !exclusive_lock)
    if (int torn = files.SettleRewrite(files.Resolve(dos_name).host_path, held ? file_.get() : nullptr)) {
      Close();
      return torn;
    }
  return doserr::kNone;
}

int RecordFile::OpenOnce(const DosFiles& files, const std::string& host_path, bool create, bool exclusive_lock,
                         bool follow_links) {
  FileSystem& fs = files.file_system();
  const int no_follow = follow_links ? 0 : O_NOFOLLOW;
  FileSystem::Opened opened;
  if (files.IsReadOnly(host_path))
    opened.error = EACCES;
  else
    opened = fs.Open(host_path, O_RDWR | no_follow | (create ? O_CREAT : 0), 0644);
  not_writable_ = opened.error;
  // A file that cannot be written can still be read: its records show, and
  // each write tells why it failed.
  if (!opened.file && (opened.error == EACCES || opened.error == EPERM || opened.error == EROFS || opened.error == EIO))
    opened = fs.Open(host_path, O_RDONLY | no_follow, 0);
  if (!opened.file) return WriteError(opened.error);
  // A file open for reading only cannot take a write lock; it takes a read lock.
  if (exclusive_lock)
    if (int ended = files.LockFile(*opened.file, not_writable_ == 0)) return ended;
  file_ = std::move(opened.file);
  return doserr::kNone;
}

bool RecordFile::StillNamed(FileSystem& fs, const std::string& host_path, bool follow_links) const {
  FileStatus held, named;
  return file_ && file_->Status(held) == 0 && fs.Status(host_path, named, follow_links) == 0 &&
         held.device == named.device && held.inode == named.inode;
}

uint32_t RecordFile::RecordCount() const {
  FileStatus status;
  if (!file_ || file_->Status(status) != 0 || record_length_ == 0) return 0;
  return static_cast<uint32_t>(status.size / record_length_);
}

// The readers give what was read: a read the disk fails ends the bytes where
// it failed, as the end of the file would.

std::string RecordFile::Read(uint32_t k) const {
  std::string record;
  if (file_ && k != 0) static_cast<void>(ReadAllAt(*file_, record_length_, uint64_t{k - 1} * record_length_, record));
  record.resize(record_length_, '\0');
  return record;
}

std::string RecordFile::ReadRecords(uint32_t first, uint32_t count) const {
  if (!file_ || first == 0 || record_length_ == 0) return {};
  std::string bytes;
  static_cast<void>(
      ReadAllAt(*file_, static_cast<size_t>(count) * record_length_, uint64_t{first - 1} * record_length_, bytes));
  bytes.resize(bytes.size() - bytes.size() % record_length_);
  return bytes;
}

std::string RecordFile::Bytes() const {
  FileStatus status;
  std::string bytes;
  if (file_ && file_->Status(status) == 0)
    static_cast<void>(ReadAllAt(*file_, static_cast<size_t>(status.size), 0, bytes));
  return bytes;
}

int RecordFile::PutRecords(uint32_t first, std::string_view bytes, bool sync) {
  if (!file_ || first == 0 || record_length_ == 0) return doserr::kAccessDenied;
  if (not_writable_ != 0) return WriteError(not_writable_);
  const size_t count = bytes.empty() ? 1 : (bytes.size() + record_length_ - 1) / record_length_;
  std::string records(bytes);
  records.resize(count * record_length_, '\0');
  const uint64_t at = uint64_t{first - 1} * record_length_;
  FileStatus status;
  if (int failure = file_->Status(status)) return WriteError(failure);
  // What the write covers of the file as it is, to put back if it fails.
  std::string old;
  if (at < status.size) {
    const size_t covered = static_cast<size_t>(std::min<uint64_t>(records.size(), status.size - at));
    if (int failure = ReadAllAt(*file_, covered, at, old)) return ReadError(failure);  // nothing to put back with
  }
  // One write, so that a kill cannot part the records.
  int failure = WriteAllAt(*file_, records, at);
  if (failure == 0 && sync) failure = file_->Sync();
  if (failure != 0) {
    // The putting back is all that can be done: the first failure is the one told.
    static_cast<void>(WriteAllAt(*file_, old, at));
    if (at + records.size() > status.size) static_cast<void>(file_->Truncate(status.size));
    return WriteError(failure);
  }
  return doserr::kNone;
}

int RecordFile::Sync() {
  if (!file_) return doserr::kAccessDenied;
  if (not_writable_ != 0) return WriteError(not_writable_);
  return WriteError(file_->Sync());
}

int RecordFile::Cut(uint32_t count) {
  if (!file_ || record_length_ == 0) return doserr::kAccessDenied;
  if (not_writable_ != 0) return WriteError(not_writable_);
  int failure = file_->Truncate(uint64_t{count} * record_length_);
  if (failure == 0) failure = file_->Sync();
  return WriteError(failure);
}

}  // namespace pc
