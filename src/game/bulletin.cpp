// The winners bulletin: storing a caller's total and listing every player's.

#include "game/bulletin.h"

#include <cmath>
#include <utility>

#include "door/door.h"
#include "game/trivia.h"
#include "pc/dos_files.h"
#include "pc/little_endian.h"
#include "pc/record_file.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace game {

namespace {

/// Column at which every listing line starts.
constexpr float kListingColumn = 15;

}  // namespace

std::string BulletinRecordBytes(const BulletinRecord& record) {
  std::string score(8, '\0');
  pc::PutLittleEndian(score, 0, record.score);
  return pc::Fit(record.name, kBulletinNameLength) + score + pc::Fit(record.date, kBulletinDateLength);
}

BulletinRecord ParseBulletinRecord(const std::string& bytes) {
  std::string whole = bytes;
  whole.resize(kBulletinRecordLength, '\0');
  BulletinRecord record;
  record.name = whole.substr(0, kBulletinNameLength);
  record.score = pc::GetLittleEndian<double>(whole, kBulletinNameLength);
  record.date = whole.substr(kBulletinNameLength + 8, kBulletinDateLength);
  return record;
}

namespace {

/// Loads every whole record of an open bulletin.
std::vector<BulletinRecord> LoadRecords(const pc::RecordFile& file, size_t room_for_more) {
  uint32_t count = file.RecordCount();
  std::vector<BulletinRecord> table;
  table.reserve(count + room_for_more);
  for (uint32_t k = 1; k <= count; ++k) table.push_back(ParseBulletinRecord(file.Read(k)));
  return table;
}

}  // namespace

size_t PlaceScore(std::vector<BulletinRecord>& table, const BulletinRecord& mine) {
  const std::string_view wanted = pc::Trimmed(mine.name);
  for (size_t k = 0; k < table.size(); ++k) {
    if (pc::Trimmed(table[k].name) == wanted) {
      table[k] = mine;
      return k;
    }
  }
  table.push_back(mine);
  return table.size() - 1;
}

std::vector<BulletinRecord> StoreScore(const pc::DosFiles& files, const std::string& file_name,
                                       const std::string& caller_name, double total, const std::string& date,
                                       int* error) {
  BulletinRecord mine{pc::Fit(caller_name, kBulletinNameLength), total, pc::Fit(date, kBulletinDateLength)};
  auto failed = [&](int code) {
    if (error) *error = code;
  };
  failed(pc::doserr::kNone);
  pc::RecordFile file;
  int opened = file.Open(files, file_name, kBulletinRecordLength, false, true);
  if (opened == pc::doserr::kFileNotFound) {
    // The first posting makes the file, whole, with the caller's record; a
    // file another node made meanwhile is updated as any other.
    int made = files.CreateNewFile(file_name, BulletinRecordBytes(mine));
    if (made == pc::doserr::kNone) return {mine};
    if (made != pc::doserr::kFileExists) {
      failed(made);
      return {};
    }
    opened = file.Open(files, file_name, kBulletinRecordLength, false, true);
  }
  if (opened != pc::doserr::kNone) {
    failed(opened);
    return {};
  }
  std::vector<BulletinRecord> table = LoadRecords(file, 1);
  std::vector<BulletinRecord> updated = table;
  size_t at = PlaceScore(updated, mine);
  int written = file.Write(static_cast<uint32_t>(at + 1), BulletinRecordBytes(mine));
  file.Close();
  if (written != pc::doserr::kNone) {
    failed(written);
    return table;  // as the file still holds it
  }
  return updated;
}

std::vector<BulletinRecord> ReadBulletin(const pc::DosFiles& files, const std::string& file_name) {
  pc::RecordFile file;
  if (file.Open(files, file_name, kBulletinRecordLength, false, false) != pc::doserr::kNone) return {};
  return LoadRecords(file, 0);
}

std::string ShownName(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

void SortHighestFirst(std::vector<BulletinRecord>& table) {
  const size_t count = table.size();
  if (count < 2) return;
  for (size_t pass = 0; pass < count; ++pass) {
    bool exchanged = false;
    for (size_t i = 0; i + 1 < count; ++i) {
      if (table[i].score < table[i + 1].score) {
        std::swap(table[i], table[i + 1]);
        exchanged = true;
      }
    }
    if (!exchanged) break;  // the later passes would change nothing
  }
}

std::string BulletinLine(const BulletinRecord& record) {
  return ShownName(record.name) + "   " + door::NumberText(record.score);
}

std::string BulletinFault(std::string_view bytes) {
  if (bytes.size() % kBulletinRecordLength != 0)
    return "its length, " + std::to_string(bytes.size()) + " bytes, is not a whole number of " +
           std::to_string(kBulletinRecordLength) + "-byte records";
  for (size_t k = 0; k * kBulletinRecordLength < bytes.size(); ++k) {
    BulletinRecord record = ParseBulletinRecord(std::string(bytes.substr(k * kBulletinRecordLength, kBulletinRecordLength)));
    if (!std::isfinite(record.score) || !IsDate(record.date))
      return "record " + std::to_string(k + 1) + " holds no score and date";
  }
  return {};
}

void Trivia::ShowBulletinHeading() {
  door::DoorContext& ctx = door_.ctx();
  Centred(ctx.BbsName + " LORVO TRIVIA WINNERS AS OF " + door_.machine().clock().Date(), 15);
  Centred(std::string(54, '*'), 12);
}

std::vector<BulletinRecord> Trivia::StoreTotal(double total, const std::string& file_name) {
  door::DoorContext& ctx = door_.ctx();
  int error = pc::doserr::kNone;
  std::vector<BulletinRecord> table =
      StoreScore(door_.machine().files(), file_name, ctx.CallerName, total, door_.machine().clock().Date(), &error);
  if (error != pc::doserr::kNone) ReportWriteFault(file_name, error);
  return table;
}

void Trivia::PostScore(double total, const std::string& file_name) {
  // The file is closed before the listing goes out, so another node never
  // waits on a slow line.
  ListBulletin(StoreTotal(total, file_name));
}

void Trivia::ListBulletin(std::vector<BulletinRecord> table) {
  SortHighestFirst(table);
  for (const BulletinRecord& entry : table) {
    door_.PendingColumn = kListingColumn;
    door_.Show(ShownName(entry.name) + "   " + door::NumberText(entry.score), 0, 1, 11);
  }
}

}  // namespace game
