#pragma once
// DOS file services on a file system (the host's, or a test's). Names are
// DOS names: backslash (or slash) separates components, a drive prefix is
// ignored, and each component resolves case-insensitively against the host
// directory, as DOS matches names without regard to case. A new file is
// created with its name exactly as given.

#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/file_system.h"

namespace pc {

/// DOS error numbers the services give.
namespace doserr {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;  ///< the file is read-only to this process
inline constexpr int kInsufficientMemory = 8;  ///< the file is larger than the reader takes
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteProtected = 19;  ///< the disk is read-only
inline constexpr int kWriteFault = 29;      ///< no room (or past the host's file-size limit)
inline constexpr int kReadFault = 30;
inline constexpr int kGeneralFailure = 31;  ///< an I/O error
inline constexpr int kLockViolation = 33;   ///< another process kept the lock past the wait
inline constexpr int kFileExists = 80;
inline constexpr int kCannotMake = 82;  ///< the folder may not take or lose a name
// Causes DOS has no number for.
inline constexpr int kNotReadable = 0x100;  ///< no permission to read
inline constexpr int kIsFolder = 0x101;
inline constexpr int kIsFifo = 0x102;
inline constexpr int kIsDevice = 0x103;
inline constexpr int kIsSocket = 0x104;
inline constexpr int kSymbolicLink = 0x105;  ///< a link where no link is followed
inline constexpr int kWaitEnded = 0x106;     ///< a lock wait cut short by a hang-up
/// Any other host error: this plus its errno.
inline constexpr int kHostError = 0x1000;
}  // namespace doserr

/// What marks a new file beside another in its name: the other's name, this,
/// the writing process's number, a dot and random hex digits.
inline constexpr std::string_view kTemporaryMark = ".lvtmp";
/// The folder inside the current directory where the new files beside its
/// own are made, when it can be (see DosFiles::TemporaryFolder).
inline constexpr std::string_view kTemporaryFolder = ".lvtmp";

/// Seconds a lock held by another process is waited for.
inline constexpr int kLockWaitSeconds = 30;

/// Why a file could not be read or written, in the words of a message to the
/// sysop: "it is read-only", "the disk is full", "too many files are open"...
std::string WriteFailureText(int dos_error);

/// The DOS error for a host call on a file that failed with `error_number`.
[[nodiscard]] int WriteError(int error_number);
/// The same for a read: no permission is kNotReadable, an I/O error a read fault.
[[nodiscard]] int ReadError(int error_number);
/// The same for a call that makes, renames or removes a name in a folder:
/// no permission there is the folder's (kCannotMake), not the file's.
[[nodiscard]] int FolderError(int error_number);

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

struct RewriteJournal;
struct HeldJournal;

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
  [[nodiscard]] Resolved Resolve(std::string_view dos_name) const;

  /// Find-first: 0 and the entry when one matches the name (which may hold
  /// wildcards in its last component) and the attribute mask; otherwise 2 (no
  /// such file), 3 (no such path) or 18 (no entry matches the wildcards).
  [[nodiscard]] int FindFirst(std::string_view dos_name, uint8_t attribute_mask, FoundEntry* found = nullptr) const;

  /// Reads a whole file. nullopt and the error when it cannot be read; a file
  /// of more than `max_bytes` is not read at all and gives kInsufficientMemory,
  /// DOS's answer when a program asks for more memory than there is.
  [[nodiscard]] std::optional<std::string> ReadFile(std::string_view dos_name, int* error = nullptr,
                                                    size_t max_bytes = std::numeric_limits<size_t>::max()) const;

  /// Replaces a file's contents. The file a symbolic link names is the one
  /// rewritten (the link stays). The bytes go to a new file beside it (made
  /// afresh under a name nobody can guess, never through a link), which is
  /// put on the disk, given the old file's owner, group and permissions and
  /// renamed over it; then the folder is put on the disk. Where that cannot
  /// be (a file with more than one name, a folder the process may not write,
  /// an owner the process may not give, a mount point) the file is rewritten
  /// in place, whole, under its lock, with a journal of the rewrite on the
  /// disk first (beside the file, or in the current directory when its
  /// folder takes no new name; no journal, no rewrite): a write that fails
  /// puts the old bytes back, and a rewrite cut short by a kill is settled by
  /// whoever opens the file next (SettleRewrite). A new file gets 0666 less
  /// the umask, as a shell's redirect makes one. On failure the old file is
  /// intact and the DOS error is returned.
  [[nodiscard]] int ReplaceFile(std::string_view dos_name, std::string_view bytes) const;

  /// Settles a rewrite in place that a process which no longer runs left
  /// unfinished on the file at `host_path` (the file a link names): a file
  /// caught part way gets the new bytes (the old ones when the new cannot
  /// go), under its lock; a file found as it was, as it was meant to be, or
  /// written since by someone else is left alone. The journal then goes. A
  /// journal whose writer is still at work, or that was made by a user who
  /// may not write the file, is left alone. `held` is the file open for
  /// writing under this process's exclusive lock, when the caller has it so;
  /// otherwise the file is opened and locked for the while. Returns the DOS
  /// error of a file left torn because it could not be written, else 0.
  [[nodiscard]] int SettleRewrite(const std::string& host_path, File* held = nullptr) const;

  /// Makes a new file holding `bytes`, only when no file of that name exists
  /// (then kFileExists). The bytes go to a new file beside it that is linked
  /// into place whole, so the file appears complete or not at all, and of two
  /// nodes making it at once one wins and the other finds it there. The file
  /// and its folder are on the disk when it returns.
  [[nodiscard]] int CreateNewFile(std::string_view dos_name, std::string_view bytes) const;

  /// Removes the new files beside others that an interrupted write left:
  /// those whose process no longer runs (a live node's are left alone). In
  /// the current directory, any (it reads the folder of TemporaryFolder
  /// alone once that is there, so a folder of a million files costs what one
  /// of a hundred does); beside a DOS name (the file a link names), that
  /// file's own.
  void RemoveStaleTemporaries() const;
  void RemoveStaleTemporariesBeside(std::string_view dos_name) const;

  /// How a wait for a lock another process holds on an open file passes its
  /// time: it answers 0 once it holds the lock (for writing when
  /// `exclusive`), or the DOS error that ended the wait. Without one the wait
  /// tries again every 20 ms and gives up after kLockWaitSeconds.
  using LockWait = std::function<int(File& file, bool exclusive)>;
  void SetLockWait(LockWait wait) { lock_wait_ = std::move(wait); }
  [[nodiscard]] int WaitForLock(File& file, bool exclusive) const;
  /// Locks an open file whole, waiting through WaitForLock while another
  /// process holds it: 0, or the DOS error that ended the wait. A file
  /// system without locks goes on without one.
  [[nodiscard]] int LockFile(File& file, bool exclusive) const;

  /// DOS's read-only attribute: a file nobody may write, whoever the process
  /// is (root's bypass of permissions does not make it writable here).
  bool IsReadOnly(const std::string& host_path) const;

  /// Host path for a DOS name, for handing to the record file and tests.
  std::string HostPath(std::string_view dos_name) const { return Resolve(dos_name).host_path; }

 private:
  /// True when the name is there (a link counts, whatever it leads to).
  bool NameExists(const std::string& host_path) const;
  bool IsDirectory(const std::string& host_path) const;
  /// The name in the folder that DOS takes as `component` (case aside), or
  /// empty: the name as given first, then its spellings in other cases, or
  /// for a long name the folder read through.
  std::string MatchInDirectory(const std::string& dir, const std::string& component) const;
  /// Of a name of at most kMostLettersSpelledOut letters, all ASCII, in a
  /// folder that holds more names than it has spellings, the first other
  /// spelling in the folder (empty when none is); nullopt otherwise.
  std::optional<std::string> MatchByCase(const std::string& dir, const std::string& component) const;
  /// 2^8 spellings of a name like JOHTH~1.DAT are fewer looks than a large folder's names.
  static constexpr size_t kMostLettersSpelledOut = 8;
  /// Fewer bytes of a folder's size than any file system gives one name.
  static constexpr uint64_t kFolderBytesPerName = 32;
  uint8_t AttributesOf(const std::string& host_path, const std::string& name) const;
  /// Makes a file afresh (never through a link or over a file), writes
  /// `bytes` and puts them on the disk, and gives it `like`'s owner, group
  /// and permissions when given. 0, or the errno with the file taken back.
  [[nodiscard]] int WriteFresh(const std::string& host_path, uint32_t create_mode, std::string_view bytes,
                               const FileStatus* like) const;
  /// The folder inside the current directory where new files beside the
  /// ones in it are made, so they never need the whole folder read: made
  /// when `make` and missing (the folder's own permissions and sticky bit),
  /// and used only when it is a real folder on the same disk, one nobody can
  /// write who cannot write the current directory, that this process can
  /// write. "" when there is none such: the files go beside their own.
  std::string TemporaryFolder(bool make) const;
  /// A name nobody can guess for a new file that goes to `host_path` whole:
  /// in TemporaryFolder for the current directory's files, else beside it.
  std::string TemporaryFor(const std::string& host_path) const;
  /// WriteFresh under a new name for `host_path` (TemporaryFor), which goes to `temp`.
  [[nodiscard]] int WriteBeside(const std::string& host_path, std::string_view bytes, uint32_t create_mode,
                                const FileStatus* like, std::string& temp) const;
  /// Rewrites a file's bytes where it stands, under its lock and its
  /// journal; the old bytes go back when a step fails. The DOS error.
  [[nodiscard]] int RewriteInPlace(const std::string& host_path, std::string_view bytes) const;
  /// Where a rewrite of the file journals: beside it, then in the current
  /// directory under a name its device and inode make.
  std::vector<std::string> JournalPaths(const std::string& host_path, const FileStatus& status) const;
  /// Puts the journal of a rewrite on the disk, whole, under the first of
  /// JournalPaths that takes it, and keeps it open and locked in `journal`
  /// (its lock tells others that its writer is at work). 0 or the errno.
  [[nodiscard]] int MakeJournal(const std::string& host_path, const FileStatus& status, std::string_view old_bytes,
                                std::string_view new_bytes, HeldJournal& journal) const;
  [[nodiscard]] int PlaceJournal(const std::string& host_path, const std::string& journal_path,
                                 const std::string& bytes, HeldJournal& journal) const;
  /// One journal of SettleRewrite's: 0 when it went or was left alone as it
  /// should, or the errno of a file it could not make whole.
  [[nodiscard]] int SettleJournal(const std::string& journal_path, const std::string& host_path,
                                  const FileStatus& status, File* held) const;
  /// Makes a file the journal caught part way whole again: true when the
  /// journal may go; `failure` gets the errno of a file left torn.
  bool FinishRewrite(const std::string& host_path, const RewriteJournal& journal, File* held, int& failure) const;
  void SweepTemporaries(const std::string& host_folder, const std::string& prefix) const;

  std::unique_ptr<FileSystem> own_file_system_;  // the host's, when none was given
  FileSystem& file_system_;
  std::string current_directory_;
  LockWait lock_wait_;
};

}  // namespace pc
