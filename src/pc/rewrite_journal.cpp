#include "pc/rewrite_journal.h"

#include <algorithm>

#include "pc/little_endian.h"

namespace pc {

namespace {

constexpr std::string_view kMagic = "LVJ1";
constexpr size_t kHeader = kMagic.size() + 4 * 8;

}  // namespace

std::string JournalBytes(const RewriteJournal& journal) {
  std::string bytes(kHeader, '\0');
  bytes.replace(0, kMagic.size(), kMagic);
  size_t at = kMagic.size();
  for (uint64_t value : {journal.device, journal.inode, uint64_t{journal.old_bytes.size()},
                         uint64_t{journal.new_bytes.size()}}) {
    PutLittleEndian(bytes, at, value);
    at += 8;
  }
  bytes += journal.old_bytes;
  bytes += journal.new_bytes;
  bytes += kMagic;
  return bytes;
}

std::optional<RewriteJournal> ParseJournal(std::string_view bytes) {
  if (bytes.size() < kHeader + kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic ||
      bytes.substr(bytes.size() - kMagic.size()) != kMagic)
    return std::nullopt;
  RewriteJournal journal;
  journal.device = GetLittleEndian<uint64_t>(bytes, kMagic.size());
  journal.inode = GetLittleEndian<uint64_t>(bytes, kMagic.size() + 8);
  const uint64_t old_size = GetLittleEndian<uint64_t>(bytes, kMagic.size() + 16);
  const uint64_t new_size = GetLittleEndian<uint64_t>(bytes, kMagic.size() + 24);
  const uint64_t body = bytes.size() - kHeader - kMagic.size();
  if (old_size > body || new_size != body - old_size) return std::nullopt;
  journal.old_bytes = bytes.substr(kHeader, static_cast<size_t>(old_size));
  journal.new_bytes = bytes.substr(kHeader + static_cast<size_t>(old_size), static_cast<size_t>(new_size));
  return journal;
}

bool CaughtMidway(std::string_view now, const RewriteJournal& journal) {
  const std::string_view old_bytes = journal.old_bytes, new_bytes = journal.new_bytes;
  if (now == old_bytes || now == new_bytes) return false;
  // The rewrite writes the new bytes from the start, then cuts the file to
  // their length; a failed step writes the old bytes back: every length met
  // lies between the two, and every byte is the old or the new one.
  if (now.size() < std::min(old_bytes.size(), new_bytes.size()) ||
      now.size() > std::max(old_bytes.size(), new_bytes.size()))
    return false;
  for (size_t i = 0; i < now.size(); ++i) {
    const bool is_old = i < old_bytes.size() && now[i] == old_bytes[i];
    const bool is_new = i < new_bytes.size() && now[i] == new_bytes[i];
    if (!is_old && !is_new) return false;
  }
  return true;
}

}  // namespace pc
