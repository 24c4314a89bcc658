#include "game/player_file.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "door/number_text.h"
#include "game/season.h"
#include "pc/little_endian.h"

namespace game {

namespace {

/// Characters DOS does not take in a file name, and the path and drive
/// separators: each would change where the file lies or what DOS makes of it.
bool UnsafeInName(unsigned char c) {
  // The parameter is unsigned so that bytes from 0x80 up are kept; as negative signed values they
  // would pass for control codes.
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '"': case '*': case '+': case ',': case '.': case '/': case ':': case ';':
    case '<': case '=': case '>': case '?': case '[': case '\\': case ']': case '|':
      return true;
    default:
      return false;
  }
}

/// PlayerFileName's part before ".DAT".
std::string PlayerFileBase(const std::string& name) {
  // The two parts overlap in short names: "ANNE" gives "ANNNE" and "A" gives "AA". The result
  // never exceeds five characters.
  std::string first = name.substr(0, 3);
  std::string last = name.size() < 2 ? name : name.substr(name.size() - 2);
  std::string base = first + last;
  for (char& c : base)
    if (UnsafeInName(static_cast<unsigned char>(c))) c = '_';
  if (base.empty()) base = "_";
  return base;
}

/// What an existing file under a candidate name is to the caller.
enum class Candidate { kAbsent, kPlayerFile, kForeign };

Candidate LookAt(const pc::DosFiles& files, const std::string& file_name) {
  int error = pc::doserr::kNone;
  std::optional<std::string> bytes = files.ReadFile(file_name, &error, kPlayerFileReadLimit);
  if (bytes) return IsPlayerFileBytes(*bytes) ? Candidate::kPlayerFile : Candidate::kForeign;
  if (error == pc::doserr::kFileNotFound) return Candidate::kAbsent;
  // Any other error, such as a file that may not be read, counts as the caller's own file, so he
  // is not moved to a new one and parted from his total.
  return error == pc::doserr::kInsufficientMemory ? Candidate::kForeign : Candidate::kPlayerFile;
}

}  // namespace

std::string PlayerFileName(const std::string& name) { return PlayerFileBase(name) + ".DAT"; }

// JOHN SMITH with 1 gives "JOHTH~1.DAT". Five characters and the tilde leave room for two digits
// in DOS's eight.
std::string PlayerFileNameBeside(const std::string& name, int n) {
  return PlayerFileBase(name) + "~" + std::to_string(n) + ".DAT";
}

std::string PlayerFileFault(std::string_view bytes) {
  // Tested first, because a length of 0 would pass as a whole number of records and there would be
  // no length field to read below.
  if (bytes.empty()) return "it is empty";
  if (bytes.size() % kPlayerRecordLength != 0)
    return "its length, " + std::to_string(bytes.size()) + " bytes, is not a whole number of " +
           std::to_string(kPlayerRecordLength) + "-byte records";
  // Only the first record's length is tested; PlayerRecordText limits the others when they are
  // read.
  if (pc::GetLittleEndian<uint16_t>(bytes, 0) > kPlayerTextRoom) return "record 1 is longer than a record";
  return {};
}

bool IsPlayerFileBytes(std::string_view bytes) { return PlayerFileFault(bytes).empty(); }

PlayerFileChoice ChoosePlayerFile(const pc::DosFiles& files, const std::string& name, std::string_view reserved) {
  PlayerFileChoice choice;
  std::string usual = PlayerFileName(name);
  // DOS names ignore case, so the comparison does too. Equal sizes are required first, which keeps
  // strncasecmp inside `reserved`, a view that need not end in a zero. A reserved name is passed
  // over without being reported as refused.
  bool usable = usual.size() != reserved.size() || strncasecmp(usual.c_str(), reserved.data(), usual.size()) != 0;
  for (int n = usable ? 0 : 1; n <= kNamesBeside; ++n) {
    std::string candidate = n == 0 ? usual : PlayerFileNameBeside(name, n);
    Candidate found = LookAt(files, candidate);
    if (found == Candidate::kForeign) {
      // Only the first foreign name is kept. If every candidate is foreign the loop runs out and
      // no file is chosen.
      if (choice.refused.empty()) choice.refused = candidate;
      continue;
    }
    // A caller back at the file made beside a foreign one is no news.
    if (found == Candidate::kPlayerFile) choice.refused.clear();
    choice.file = candidate;
    break;
  }
  return choice;
}

// "ANNE" becomes 04 00, the four letters, then zeros to the end of the record. Longer text is cut,
// so the record length never changes.
std::string PlayerRecordBytes(const std::string& text) {
  std::string cut = text.substr(0, kPlayerTextRoom);
  std::string bytes(kPlayerRecordLength, '\0');
  pc::PutLittleEndian(bytes, 0, static_cast<uint16_t>(cut.size()));
  bytes.replace(2, cut.size(), cut);
  return bytes;
}

std::string PlayerRecordText(const std::string& bytes) {
  if (bytes.size() < 2) return {};
  size_t length = pc::GetLittleEndian<uint16_t>(bytes, 0);
  // A stored length may be larger than the record, so it is limited both by the bytes at hand and
  // by the text room.
  size_t room = std::min(bytes.size() - 2, kPlayerTextRoom);
  return bytes.substr(2, std::min(length, room));
}

int PlayerFile::Open(const pc::DosFiles& files, const std::string& file_name, bool create, bool exclusive_lock) {
  return file_.Open(files, file_name, kPlayerRecordLength, create, exclusive_lock);
}

int PlayerFile::CreatePlayerFile(const pc::DosFiles& files, const std::string& file_name, const std::string& name,
                                 const std::string& date) {
  int error = files.CreateNewFile(file_name, PlayerRecordBytes(name) + PlayerRecordBytes(date));
  // An existing file is no failure here: another node may have made it first, and it is opened as
  // it stands.
  if (error != pc::doserr::kNone && error != pc::doserr::kFileExists) return error;
  return Open(files, file_name);
}

int PlayerFile::OpenToPost(const pc::DosFiles& files, const std::string& file_name, const std::string& date) {
  // A reset killed again while this one waited leaves its mark anew: a few
  // rounds, then the total is not posted.
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    int error = Open(files, file_name, false, true);
    if (error != pc::doserr::kNone || !ResetMarked(files)) return error;
    Close();
    std::optional<ResetOutcome> finished = FinishLeftReset(files, date);
    if (finished && finished->error != pc::doserr::kNone) return finished->error;
  }
  return pc::doserr::kLockViolation;
}

std::string PlayerFile::ReadPlayerRecord(uint32_t k) const {
  if (!file_.is_open()) return {};
  return PlayerRecordText(file_.Read(k));
}

int PlayerFile::WritePlayerRecords(uint32_t first, const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += PlayerRecordBytes(text);
  return file_.WriteRecords(first, bytes);
}

float AddToPlayerTotal(const pc::DosFiles& files, const std::string& file_name, const std::string& name,
                       float visit_score, const std::string& date, const std::function<void(float total)>& post,
                       int* error) {
  PlayerFile file;
  int failure = file.OpenToPost(files, file_name, date);
  if (failure == pc::doserr::kFileNotFound) {
    // Gone since the visit began, or never made: made anew, whole, then
    // updated under the lock as any player file is.
    failure = files.CreateNewFile(file_name, PlayerRecordBytes(name) + PlayerRecordBytes(date));
    if (failure == pc::doserr::kNone || failure == pc::doserr::kFileExists)
      failure = file.OpenToPost(files, file_name, date);
  }
  if (!file.is_open()) {
    if (error) *error = failure;
    return 0;
  }
  float stored = static_cast<float>(door::TextValue(file.ReadPlayerRecord(3)));
  float total = std::fabs(stored + visit_score);
  // Records 2 and 3 stand side by side: the date and the total go in as one.
  failure = file.WritePlayerRecords(2, {date, door::NumberText(total)});
  if (failure != pc::doserr::kNone) total = std::fabs(stored);  // what the file still holds
  if (error) *error = failure;
  if (post) post(total);
  file.Close();
  return total;
}

// Only the shape is tested, not the calendar: 99-99-9999 passes.
bool IsDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace game
