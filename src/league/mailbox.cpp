/*
 * Carries league files through the box folders shared with a mailer. Outgoing bytes get a name
 * made from their hash, and only once they are written whole; incoming files are picked out by the
 * form of that name, read up to a size cap, or moved to another folder. ListInbox gives bare
 * names, while ReadInboxFile and MoveAside take full paths. ReadInboxFile answers with a reason in
 * words, empty on success; the functions returning int give 0 or an errno value.
 */
#include "league/mailbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "league/keys.h"
#include "pc/file_system.h"

namespace league {

namespace {

constexpr std::string_view kSuffix = ".lvl";

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool IsLeagueFileName(std::string_view name) {
  if (name.size() < 16 + kSuffix.size()) return false;
  if (!std::all_of(name.begin(), name.begin() + 16, IsHex) || name.substr(16, kSuffix.size()) != kSuffix) return false;
  std::string_view postfix = name.substr(16 + kSuffix.size());
  if (postfix.empty()) return true;
  return postfix.size() >= 2 && postfix.size() <= 4 && postfix[0] == '.' &&
         std::all_of(postfix.begin() + 1, postfix.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int WriteNewFile(pc::FileSystem& files, const std::string& path, std::string_view bytes, uint32_t mode) {
  // O_EXCL makes an existing name an error, so the Remove below can only hit a file made here.
  pc::FileSystem::Opened opened = files.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (!opened.file) return opened.error;
  int error = pc::WriteAllAt(*opened.file, bytes, 0);
  // Synced and closed before success is reported, since a write error may show up only at either
  // of these.
  if (!error) error = opened.file->Sync();
  if (!error) error = opened.file->Close();
  if (error) static_cast<void>(files.Remove(path));  // no file half written stays
  return error;
}

int PlaceInOutbox(pc::FileSystem& files, const std::string& box, std::string_view bytes, std::string& name) {
  name = ShortHash(bytes) + std::string(kSuffix);
  const std::string temp = box + "/.lvl-" + std::to_string(getpid()) + "-" + RandomHex(8);
  if (int error = WriteNewFile(files, temp, bytes)) return error;
  // link(2) never replaces: a file of that name is one with the same bytes, still waiting to go.
  int error = files.Link(temp, box + "/" + name);
  // A dot name the mailer never sends; one left behind by a failed removal is only a stray file.
  static_cast<void>(files.Remove(temp));
  if (error && error != EEXIST) return error;
  // Makes the new name itself last through a crash; syncing the file covers only its content.
  return files.SyncDirectory(box);
}

int ListInbox(pc::FileSystem& files, const std::string& box, std::vector<std::string>& names) {
  std::vector<std::string> all;
  if (int error = files.ListDirectory(box, all)) return error;
  names.clear();
  for (std::string& n : all)
    if (IsLeagueFileName(n)) names.push_back(std::move(n));
  // Directory order is arbitrary; sorting gives the same order on every run.
  std::sort(names.begin(), names.end());
  return 0;
}

std::string ReadInboxFile(pc::FileSystem& files, const std::string& path, size_t most, std::string& bytes) {
  pc::FileStatus status;
  if (int error = files.Status(path, status, false))
    return "it cannot be looked at (errno " + std::to_string(error) + ")";
  // Checked before opening, because opening a FIFO could block.
  if (status.type != pc::FileType::kRegular) return "it is not a plain file";
  if (status.size > most) return "it is over the size cap";
  pc::FileSystem::Opened opened = files.Open(path, O_RDONLY | O_NOFOLLOW, 0);
  if (!opened.file) return "it cannot be read (errno " + std::to_string(opened.error) + ")";
  // Asks for one byte more than allowed, so a file that grew after the status check is still
  // caught.
  if (int error = pc::ReadAllAt(*opened.file, most + 1, 0, bytes))
    return "it cannot be read (errno " + std::to_string(error) + ")";
  if (bytes.size() > most) return "it is over the size cap";
  return {};
}

int MoveAside(pc::FileSystem& files, const std::string& path, const std::string& name, const std::string& folder,
              const std::string& stamp, std::string& moved_to) {
  moved_to = folder + "/" + stamp + "-" + name;
  pc::FileStatus status;
  for (int n = 1; files.Status(moved_to, status, false) == 0 && n < 1000; ++n)
    moved_to = folder + "/" + stamp + "-" + std::to_string(n) + "-" + name;
  int error = files.Rename(path, moved_to);
  // A rename cannot cross file systems. The copy is written and synced before the original is
  // removed, so a failure between the two leaves two files and never none.
  if (error == EXDEV) {
    std::string bytes;
    pc::FileSystem::Opened opened = files.Open(path, O_RDONLY | O_NOFOLLOW, 0);
    // Copied whole into memory: a file too large for that stays where it is, refused again each time.
    constexpr size_t kMostCopied = 16 << 20;
    error = opened.file ? pc::ReadAllAt(*opened.file, kMostCopied + 1, 0, bytes) : opened.error;
    if (!error && bytes.size() > kMostCopied) error = EFBIG;
    if (!error) error = WriteNewFile(files, moved_to, bytes, 0600);
    if (!error) error = files.Remove(path);
  }
  if (!error) error = files.SyncDirectory(folder);
  return error;
}

}  // namespace league
