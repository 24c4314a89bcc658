#pragma once
// DOS file services on the host file system. Names are DOS names: backslash
// (or slash) separates components, a drive prefix is ignored, and each
// component resolves case-insensitively against the host directory, as DOS
// matches names without regard to case. A new file is created with its name
// exactly as given.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

/// DOS error numbers the services give.
namespace doserr {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kFileExists = 80;
}  // namespace doserr

/// Why a write failed, for a message to the sysop: "it is read-only" (access
/// denied), "the disk is full" (a write fault: no room, or past the host's
/// file-size limit) or "it cannot be written".
std::string WriteFailureText(int dos_error);

/// DOS directory-entry attributes.
namespace attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolumeLabel = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace attr

/// A host path found for a DOS name, or the DOS error that stopped the search.
struct Resolved {
  std::string host_path;
  int error = doserr::kNone;
  bool exists = false;
};

/// The entry a find-first search found.
struct FoundEntry {
  std::string name;
  uint8_t attributes = 0;
  uint32_t size = 0;
};

/// True when a DOS wildcard pattern (* and ?) matches a name, case-insensitively.
bool WildcardMatch(std::string_view pattern, std::string_view name);

class DosFiles {
 public:
  /// `current_directory` is the host directory that relative names start from.
  explicit DosFiles(std::string current_directory);

  const std::string& current_directory() const { return current_directory_; }

  /// Finds the host path of a DOS name. The last component need not exist
  /// (then it is taken as given); every directory before it must.
  Resolved Resolve(std::string_view dos_name) const;

  /// Find-first: 0 and the entry when one matches the name (which may hold
  /// wildcards in its last component) and the attribute mask; otherwise 2 (no
  /// such file), 3 (no such path) or 18 (no entry matches the wildcards).
  int FindFirst(std::string_view dos_name, uint8_t attribute_mask, FoundEntry* found = nullptr) const;

  /// Reads a whole file. nullopt and the error when it cannot be read; a file
  /// of more than `max_bytes` is not read at all and gives kInsufficientMemory,
  /// DOS's answer when a program asks for more memory than there is.
  std::optional<std::string> ReadFile(std::string_view dos_name, int* error = nullptr,
                                      size_t max_bytes = std::numeric_limits<size_t>::max()) const;

  /// Replaces a file's contents atomically: the bytes go to a new file beside
  /// it, which is then renamed over the old one, keeping its permissions. On
  /// failure the old file is intact and the DOS error is returned.
  int ReplaceFile(std::string_view dos_name, std::string_view bytes) const;

  /// Makes a new file holding `bytes`, only when no file of that name exists
  /// (then kFileExists). The bytes go to a new file beside it that is linked
  /// into place whole, so the file appears complete or not at all, and of two
  /// nodes making it at once one wins and the other finds it there.
  int CreateNewFile(std::string_view dos_name, std::string_view bytes) const;

  /// Host path for a DOS name, for handing to the record file and tests.
  std::string HostPath(std::string_view dos_name) const { return Resolve(dos_name).host_path; }

 private:
  std::string current_directory_;
};

/// Reads a DOS text file line by line. A line ends at CR LF, and also at a bare
/// LF (Linux BBSes write drop files so) or a bare CR; a Ctrl-Z ends the file.
class TextReader {
 public:
  explicit TextReader(std::string bytes);
  /// True when no character is left to read.
  bool AtEnd() const { return pos_ >= end_; }
  /// The next line without its line end; empty at the end of the file.
  std::string ReadLine();
  /// The next character without taking it; -1 at the end.
  int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(bytes_[pos_]); }
  /// Takes the next character; -1 at the end.
  int Get() { return AtEnd() ? -1 : static_cast<unsigned char>(bytes_[pos_++]); }
  /// Position in the file, for the readers that keep what follows.
  size_t position() const { return pos_; }
  /// Everything from the current position to the end, as it stands in the file.
  std::string Rest() const { return bytes_.substr(pos_, end_ - pos_); }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

/// A file of fixed-length records, numbered from 1, opened for random access.
/// With `exclusive_lock` the whole file is locked (fcntl) from open to close,
/// so that a read-change-write on another node waits for this one.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  ~RecordFile();

  /// Opens (creating when asked) a file of records. Returns the DOS error.
  int Open(const DosFiles& files, std::string_view dos_name, size_t record_length, bool create,
           bool exclusive_lock);
  void Close();
  bool is_open() const { return fd_ >= 0; }

  /// Number of whole records in the file.
  uint32_t RecordCount() const;
  /// Record k; a record beyond the end reads as zero bytes, one cut short by
  /// the end of the file is filled with zero bytes.
  std::string Read(uint32_t k) const;
  /// Up to `count` records from record `first` on, as the file holds them:
  /// only whole records, fewer at the end of the file.
  std::string ReadRecords(uint32_t first, uint32_t count) const;
  /// Writes record k whole (the bytes are cut or zero-filled to the record
  /// length). Returns the DOS error; on failure the file keeps its old length.
  int Write(uint32_t k, std::string_view bytes);

 private:
  int fd_ = -1;
  size_t record_length_ = 0;
};

}  // namespace pc
