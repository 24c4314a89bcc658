#include "pc/record_file.h"

#include <fcntl.h>

#include <cerrno>

namespace pc {

int RecordFile::Open(const DosFiles& files, std::string_view dos_name, size_t record_length, bool create,
                     bool exclusive_lock) {
  // A file replaced (renamed over) or removed while this node waited for its
  // lock is no longer the one its name names: open the name again.
  for (;;) {
    Close();
    Resolved r = files.Resolve(dos_name);
    if (r.error == doserr::kPathNotFound) return r.error;
    int error = OpenOnce(files, r.host_path, record_length, create, exclusive_lock);
    if (error != doserr::kNone || !exclusive_lock || StillNamed(files.file_system(), r.host_path)) return error;
  }
}

bool RecordFile::StillNamed(FileSystem& fs, const std::string& host_path) const {
  FileStatus held, named;
  return file_->Status(held) == 0 && fs.Status(host_path, named) == 0 && held.device == named.device &&
         held.inode == named.inode;
}

int RecordFile::OpenOnce(const DosFiles& files, const std::string& host_path, size_t record_length, bool create,
                         bool exclusive_lock) {
  Resolved r{host_path};
  FileSystem& fs = files.file_system();
  FileSystem::Opened opened;
  if (files.IsReadOnly(r.host_path))
    opened.error = EACCES;
  else
    opened = fs.Open(r.host_path, O_RDWR | (create ? O_CREAT : 0), 0644);
  not_writable_ = opened.error;
  // A file that cannot be written can still be read: its records show, and
  // each write tells why it failed.
  if (!opened.file && opened.error != ENOENT) opened = fs.Open(r.host_path, O_RDONLY, 0);
  if (!opened.file) return opened.error == ENOENT ? doserr::kFileNotFound : WriteError(opened.error);
  FileStatus status;
  if (opened.file->Status(status) == 0 && status.directory) return doserr::kAccessDenied;
  // A file open for reading only cannot take a write lock; it takes a read lock.
  if (exclusive_lock && opened.file->Lock(true) != 0) opened.file->Lock(false);
  file_ = std::move(opened.file);
  record_length_ = record_length;
  return doserr::kNone;
}

uint32_t RecordFile::RecordCount() const {
  FileStatus status;
  if (!file_ || file_->Status(status) != 0 || record_length_ == 0) return 0;
  return static_cast<uint32_t>(status.size / record_length_);
}

std::string RecordFile::Bytes() const {
  FileStatus status;
  if (!file_ || file_->Status(status) != 0) return {};
  std::string bytes(static_cast<size_t>(status.size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    int64_t n = file_->ReadAt(bytes.data() + done, bytes.size() - done, done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

std::string RecordFile::Read(uint32_t k) const {
  std::string record(record_length_, '\0');
  if (!file_ || k == 0) return record;
  uint64_t at = uint64_t{k - 1} * record_length_;
  size_t done = 0;
  while (done < record_length_) {
    int64_t n = file_->ReadAt(record.data() + done, record_length_ - done, at + done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return record;
}

std::string RecordFile::ReadRecords(uint32_t first, uint32_t count) const {
  if (!file_ || first == 0 || record_length_ == 0) return {};
  std::string bytes(static_cast<size_t>(count) * record_length_, '\0');
  uint64_t at = uint64_t{first - 1} * record_length_;
  size_t done = 0;
  while (done < bytes.size()) {
    int64_t n = file_->ReadAt(bytes.data() + done, bytes.size() - done, at + done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done - done % record_length_);
  return bytes;
}

int RecordFile::Write(uint32_t k, std::string_view bytes) {
  if (!file_ || k == 0) return doserr::kAccessDenied;
  if (not_writable_ != 0) return WriteError(not_writable_);
  std::string record(bytes.substr(0, record_length_));
  record.resize(record_length_, '\0');
  FileStatus status;
  bool sized = file_->Status(status) == 0;
  uint64_t at = uint64_t{k - 1} * record_length_;
  size_t done = 0;
  while (done < record_length_) {
    int64_t n = file_->WriteAt(record.data() + done, record_length_ - done, at + done);
    if (n <= 0) {
      int failure = n < 0 ? static_cast<int>(-n) : ENOSPC;
      // A disk that filled up mid-record: take back the part that went out.
      if (sized && at + record_length_ > status.size) file_->Truncate(status.size);
      return WriteError(failure);
    }
    done += static_cast<size_t>(n);
  }
  return doserr::kNone;
}

}  // namespace pc
