/*
 * Stores the board's own game results as fixed-length records and reads them back from a given
 * point. AddOwnResult encodes a result and appends it; ReadOwnResults fetches a run of records and
 * decodes each one, dropping those that fail the checks. The revision is not stored in the record:
 * it comes from the record's position, so records must never be moved or removed.
 */
#include "league/own_results.h"

#include <algorithm>

#include "pc/dos_files.h"
#include "pc/little_endian.h"
#include "pc/record_file.h"

namespace league {

namespace {

constexpr std::string_view kMagic = "LVR1";

std::string RecordOf(const Result& r) {
  std::string record(kOwnRecordLength, '\0');
  record.replace(0, 4, kMagic);
  pc::PutLittleEndian<int32_t>(record, 4, r.day);
  pc::PutLittleEndian<uint32_t>(record, 8, r.score);
  pc::PutLittleEndian<uint32_t>(record, 12, r.right);
  pc::PutLittleEndian<uint32_t>(record, 16, r.seconds);
  record[20] = r.finished ? 1 : 0;
  pc::PutLittleEndian<int64_t>(record, 24, r.at);
  // At most 25 bytes go in from offset 33, so the name ends before offset 58 and the record keeps
  // its 128 bytes.
  std::string name = r.player.substr(0, kMostPlayerName);
  record[32] = static_cast<char>(name.size());
  record.replace(33, name.size(), name);
  return record;
}

// The board's tag is not in the record, so the result's board is left unset.
std::optional<Result> ResultOf(std::string_view record, uint64_t rev) {
  if (record.substr(0, 4) != kMagic) return std::nullopt;
  Result r;
  r.day = pc::GetLittleEndian<int32_t>(record, 4);
  r.score = pc::GetLittleEndian<uint32_t>(record, 8);
  r.right = pc::GetLittleEndian<uint32_t>(record, 12);
  r.seconds = pc::GetLittleEndian<uint32_t>(record, 16);
  r.finished = record[20] == 1;
  r.at = pc::GetLittleEndian<int64_t>(record, 24);
  size_t length = static_cast<uint8_t>(record[32]);
  if (length > kMostPlayerName || r.score > kMostDayScore || r.right > kMostSetQuestions) return std::nullopt;
  r.player = std::string(record.substr(33, length));
  if (!IsShownName(r.player, kMostPlayerName)) return std::nullopt;
  r.rev = rev;
  return r;
}

}  // namespace

int AddOwnResult(const pc::DosFiles& league_folder, const Result& result) {
  pc::RecordFile file;
  int error = file.Open(league_folder, kOwnResultsFile, kOwnRecordLength, true, true);
  if (error != pc::doserr::kNone) return error;
  // Records count from 1: with three in the file this writes number 4, which is read back as
  // revision 4.
  return file.Write(file.RecordCount() + 1, RecordOf(result));
}

std::vector<Result> ReadOwnResults(const pc::DosFiles& league_folder, uint64_t after, size_t most, int& error) {
  std::vector<Result> results;
  error = pc::doserr::kNone;
  if (league_folder.FindFirst(kOwnResultsFile, pc::attr::kArchive | pc::attr::kReadOnly) != pc::doserr::kNone)
    return results;
  pc::RecordFile file;
  error = file.Open(league_folder, kOwnResultsFile, kOwnRecordLength, false, false);
  if (error != pc::doserr::kNone || after >= file.RecordCount()) return results;
  // With `after` 3, `most` 5 and ten records, this reads records 4 to 8.
  uint32_t first = static_cast<uint32_t>(after + 1);
  uint64_t count = std::min<uint64_t>(most, file.RecordCount() - after);
  std::string bytes = file.ReadRecords(first, static_cast<uint32_t>(count));
  // A dropped record still advances `i`, so those after it keep their own revisions.
  for (size_t i = 0; i * kOwnRecordLength < bytes.size(); ++i)
    if (std::optional<Result> r =
            ResultOf(std::string_view(bytes).substr(i * kOwnRecordLength, kOwnRecordLength), first + i))
      results.push_back(std::move(*r));
  return results;
}

}  // namespace league
