#pragma once
// A file of fixed-length records, numbered from 1, opened for random access
// through DosFiles' file system. With `exclusive_lock` the whole file is
// locked from open to close, so that a read-change-write on another node
// waits for this one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pc/dos_files.h"
#include "pc/file_system.h"

namespace pc {

class RecordFile {
 public:
  /// Opens (creating when asked) a file of records. Returns the DOS error. A
  /// file that cannot be opened for writing (a read-only one) opens for
  /// reading only: every write to it then fails, saying why. A symbolic link
  /// under the name is refused (kSymbolicLink) unless `follow_links`.
  ///
  /// The lock is waited for through the file set's LockWait, which may end
  /// the wait (the error it gives, the file left closed). Once locked, the
  /// file held is the one the name names: a file replaced or removed while
  /// this one waited is opened anew.
  [[nodiscard]] int Open(const DosFiles& files, std::string_view dos_name, size_t record_length, bool create,
                         bool exclusive_lock, bool follow_links = false);
  /// Closing releases the lock.
  void Close() { file_.reset(); }
  bool is_open() const { return file_ != nullptr; }

  /// Number of whole records in the file.
  uint32_t RecordCount() const;
  /// Record k; a record beyond the end reads as zero bytes, one cut short by
  /// the end of the file is filled with zero bytes.
  std::string Read(uint32_t k) const;
  /// Up to `count` records from record `first` on, as the file holds them:
  /// only whole records, fewer at the end of the file.
  std::string ReadRecords(uint32_t first, uint32_t count) const;
  /// The whole file as it stands, read through this open file: opening the
  /// file again to read it would let go of the lock when that copy closed.
  std::string Bytes() const;
  /// Writes record k whole (the bytes are cut or zero-filled to the record
  /// length). Returns the DOS error.
  [[nodiscard]] int Write(uint32_t k, std::string_view bytes) {
    return WriteRecords(k, bytes.substr(0, record_length_));
  }
  /// Writes records from `first` on in one write (the bytes zero-filled to a
  /// whole record), and puts them on the disk. Returns the DOS error; on
  /// failure the file holds what it held before, at its old length.
  [[nodiscard]] int WriteRecords(uint32_t first, std::string_view bytes) { return PutRecords(first, bytes, true); }
  /// The same, the bytes left for a later Sync to put on the disk: for a
  /// change of several records whose journal is on the disk already, so that
  /// they take one sync between them.
  [[nodiscard]] int WriteRecordsUnsynced(uint32_t first, std::string_view bytes) {
    return PutRecords(first, bytes, false);
  }
  /// Puts everything written on the disk. Returns the DOS error.
  [[nodiscard]] int Sync();
  /// Cuts the file to its first `count` records in one call and puts that on
  /// the disk. Returns the DOS error.
  [[nodiscard]] int Cut(uint32_t count);

 private:
  [[nodiscard]] int OpenOnce(const DosFiles& files, const std::string& host_path, bool create, bool exclusive_lock,
                             bool follow_links);
  [[nodiscard]] int PutRecords(uint32_t first, std::string_view bytes, bool sync);
  /// True when `host_path` still names the file this one holds.
  bool StillNamed(FileSystem& fs, const std::string& host_path, bool follow_links) const;

  std::unique_ptr<File> file_;
  size_t record_length_ = 0;
  int not_writable_ = 0;  // why a file open for reading only could not be opened for writing
};

}  // namespace pc
