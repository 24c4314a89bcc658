#pragma once
// DOS file services on a file system (the host's, or a test's). Names are
// DOS names: backslash (or slash) separates components, a drive prefix is
// ignored, and each component resolves case-insensitively against the host
// directory, as DOS matches names without regard to case. A new file is
// created with its name exactly as given.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pc/file_system.h"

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
inline constexpr int kGeneralFailure = 31;
inline constexpr int kFileExists = 80;
}  // namespace doserr

/// Why a write failed, for a message to the sysop: "it is read-only" (access
/// denied), "the disk is full" (a write fault: no room, or past the host's
/// file-size limit) or "it cannot be written".
std::string WriteFailureText(int dos_error);

/// The DOS error for a host write that failed with `error_number`: no room
/// (or the file-size limit) is a write fault, no permission is access
/// denied, anything else (an I/O error) a general failure.
int WriteError(int error_number);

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
  /// `current_directory` is the host directory that relative names start
  /// from, on the host's own file system.
  explicit DosFiles(std::string current_directory);
  /// The same on a file system the caller keeps alive.
  DosFiles(FileSystem& file_system, std::string current_directory);

  const std::string& current_directory() const { return current_directory_; }
  FileSystem& file_system() const { return file_system_; }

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

  /// DOS's read-only attribute: a file nobody may write, whoever the process
  /// is (root's bypass of permissions does not make it writable here).
  bool IsReadOnly(const std::string& host_path) const;

  /// Host path for a DOS name, for handing to the record file and tests.
  std::string HostPath(std::string_view dos_name) const { return Resolve(dos_name).host_path; }

 private:
  bool Exists(const std::string& host_path, bool follow_links = true) const;
  bool IsDirectory(const std::string& host_path) const;
  std::string MatchInDirectory(const std::string& dir, const std::string& component) const;
  uint8_t AttributesOf(const std::string& host_path, const std::string& name) const;
  /// Makes a file (open flags beyond O_WRONLY | O_CREAT), writes `bytes`
  /// and puts them on the disk, giving it `final_mode` and `owner` (user,
  /// group) when they are given; 0, or the errno with the file that was made
  /// taken back.
  int WriteNewFile(const std::string& host_path, int flags, uint32_t mode, std::string_view bytes,
                   std::optional<uint32_t> final_mode,
                   std::optional<std::pair<uint32_t, uint32_t>> owner = std::nullopt) const;

  std::unique_ptr<FileSystem> own_file_system_;  // the host's, when none was given
  FileSystem& file_system_;
  std::string current_directory_;
};

}  // namespace pc
