#include "daily/daily_set.h"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "door/number_text.h"
#include "pc/little_endian.h"

namespace daily {

namespace {

/// What every day's stream is drawn under, before the day's own text.
constexpr std::string_view kDomain = "LORVO DAILY SET 1";

using StreamKey = std::array<unsigned char, crypto_generichash_KEYBYTES>;

/// The key of the stream: the BLAKE2b hash of the sysop's key text, so that a
/// key of any length (none too) gives a key of the size BLAKE2b takes.
StreamKey StreamKeyOf(std::string_view key) {
  StreamKey out{};
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr,
                     0);
  return out;
}

/// Block `counter` of the day's stream: BLAKE2b-512 keyed with the stream
/// key, of the domain, a space, the day as YYYY-MM-DD, a space and the
/// counter's four bytes, low first.
std::string StreamBlock(const StreamKey& key, const Day& day, uint32_t counter) {
  std::string message = std::string(kDomain) + " " + DayText(day) + " " + std::string(4, '\0');
  pc::PutLittleEndian(message, message.size() - 4, counter);
  std::string block(crypto_generichash_BYTES_MAX, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(block.data()), block.size(),
                     reinterpret_cast<const unsigned char*>(message.data()), message.size(), key.data(), key.size());
  return block;
}

}  // namespace

std::vector<size_t> PoolOf(const game::QuestionFile& file) {
  std::vector<size_t> pool;
  for (size_t k = 0; k < file.record_count(); ++k) {
    game::QuestionRecord record = file.Record(k);
    const std::string& key = record.correctKey;
    bool answerable = key == "1" || key == "2" || key == "3" || key == "4";
    if (answerable && door::TextValue(record.numberLine) != game::kCycleEndNumber) pool.push_back(k);
  }
  return pool;
}

std::vector<size_t> ChoosePlaces(const Day& day, std::string_view key, size_t pool_size, size_t count) {
  count = std::min(count, pool_size);
  std::vector<size_t> chosen;
  if (count == 0) return chosen;
  if (sodium_init() < 0) return chosen;
  const StreamKey stream_key = StreamKeyOf(key);
  const uint64_t size = pool_size;
  // Words from here up fall in a last span shorter than the pool: drawn again.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % size + 1) % size;
  for (uint32_t counter = 0; chosen.size() < count; ++counter) {
    const std::string block = StreamBlock(stream_key, day, counter);
    for (size_t at = 0; at + 8 <= block.size() && chosen.size() < count; at += 8) {
      const uint64_t word = pc::GetLittleEndian<uint64_t>(block, at);
      if (word > limit) continue;
      const size_t place = static_cast<size_t>(word % size);
      if (std::find(chosen.begin(), chosen.end(), place) == chosen.end()) chosen.push_back(place);
    }
  }
  return chosen;
}

BoardDailySet::BoardDailySet(const game::QuestionFile& file, std::string file_name, std::string key, size_t count)
    : file_(file), file_name_(std::move(file_name)), key_(std::move(key)), count_(count) {}

DailyQuestions BoardDailySet::For(const Day& day) {
  DailyQuestions set;
  set.source = file_name_;
  const std::vector<size_t> pool = PoolOf(file_);
  for (size_t place : ChoosePlaces(day, key_, pool.size(), count_)) set.questions.push_back(file_.Record(pool[place]));
  return set;
}

}  // namespace daily
