// The player file over arbitrary bytes: each 128-byte record gives at most
// the text a record has room for, a text written reads back as written, the
// total read from record 3 is written back as a number that reads again, a
// file the door writes is taken for a player file, and no name makes a file
// name that leaves the door's directory.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/number_text.h"
#include "game/player_file.h"

namespace {

/// Record k (from 1) as the record file reads it: zero-filled past the end.
std::string RecordAt(const std::string& bytes, size_t k) {
  size_t start = (k - 1) * game::kPlayerRecordLength;
  std::string record = start < bytes.size() ? bytes.substr(start, game::kPlayerRecordLength) : std::string();
  record.resize(game::kPlayerRecordLength, '\0');
  return record;
}

void CheckRoundTrip(const std::string& text) {
  std::string stored = game::PlayerRecordBytes(text);
  if (stored.size() != game::kPlayerRecordLength) std::abort();
  if (game::PlayerRecordText(stored) != text.substr(0, game::kPlayerTextRoom)) std::abort();
}

void CheckFileName(const std::string& name) {
  std::string file = game::PlayerFileName(name);
  if (file.size() < 5 || file.size() > 9 || !file.ends_with(".DAT")) std::abort();
  std::string base = file.substr(0, file.size() - 4);
  if (base.find_first_of("./\\:") != std::string::npos) std::abort();
  for (unsigned char c : base)
    if (c < 0x20 || c == 0x7F) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (size_t k = 1; k <= 3 || (k - 1) * game::kPlayerRecordLength < size; ++k) {
    std::string record = RecordAt(bytes, k);
    std::string text = game::PlayerRecordText(record);
    if (text.size() > game::kPlayerTextRoom || record.compare(2, text.size(), text) != 0) std::abort();
    CheckRoundTrip(text);
    if (k == 1) CheckFileName(text);
  }
  CheckRoundTrip(bytes);
  CheckFileName(bytes);
  // A file the door writes is always taken for a player file, whatever the
  // name; one whose size is not whole records never is.
  std::string written = game::PlayerRecordBytes(bytes) + game::PlayerRecordBytes("12-01-2026");
  if (!game::IsPlayerFileBytes(written)) std::abort();
  if (size % game::kPlayerRecordLength != 0 && game::IsPlayerFileBytes(bytes)) std::abort();

  // The returning player's total and the closing's new one.
  float stored = static_cast<float>(door::TextValue(game::PlayerRecordText(RecordAt(bytes, 3))));
  for (float visit_score : {0.0f, 10.0f, 1990.0f}) {
    float total = std::fabs(stored + visit_score);
    std::string text = door::NumberText(total);
    if (text.empty() || text.size() > game::kPlayerTextRoom) std::abort();
    CheckRoundTrip(text);
    // A whole total below ten million reads back unchanged.
    if (total < 1e7f && total == std::floor(total) &&
        static_cast<float>(door::TextValue(game::PlayerRecordText(game::PlayerRecordBytes(text)))) != total)
      std::abort();
  }
  return 0;
}
