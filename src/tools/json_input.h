#pragma once
// JSON read from a file as it streams, for the import: RapidJSON's SAX
// reader, iterative (no recursion, however deep the input nests), checking
// the UTF-8 of every text, a value at a time; its input a file read 64 KiB at
// a time and ended early at a size cap or at a NUL byte, with the reason; its
// stack, which holds the text being read, kept to a size, so that no text
// grows in memory without end.

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/file_system.h"

namespace tools {

/// The longest text the reader builds; a text past it stops the reading.
inline constexpr size_t kLongestJsonText = 64 << 10;

/// A file's bytes as RapidJSON's input stream (Peek, Take, Tell): after the
/// last byte it gives '\0', where the reader ends. The input ends early at
/// `limit` bytes and at a NUL; a UTF-8 byte-order mark at its start is passed
/// over.
class JsonInput {
 public:
  using Ch = char;
  JsonInput(std::unique_ptr<pc::File> file, uint64_t limit);

  Ch Peek() const { return *current_; }
  Ch Take() {
    const Ch c = *current_;
    Advance();
    return c;
  }
  /// Bytes taken since the start of the file.
  size_t Tell() const { return static_cast<size_t>(offset_ + static_cast<uint64_t>(current_ - buffer_.data())); }

  /// Passes blanks; false when nothing else is left.
  bool SkipBlanks();
  /// Why the input ended before the file's end (reached there), or empty.
  const std::string& stop() const { return stop_; }

  // Writing into the input, which only reading in place does: never.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

 private:
  void Advance() {
    if (current_ < last_) ++current_;
    else Refill();
  }
  /// Reads the next chunk behind the last; at the end, the '\0' after it.
  void Refill();
  void End(std::string why);

  static constexpr size_t kChunk = 64 << 10;
  std::unique_ptr<pc::File> file_;
  uint64_t limit_;
  std::array<char, kChunk + 1> buffer_;  // a chunk, or the '\0' at the end
  char* current_ = buffer_.data();
  char* last_ = buffer_.data();  // the chunk's last byte
  uint64_t offset_ = 0;          // the file offset of buffer_[0]
  size_t chunk_size_ = 0;
  bool ended_ = false;
  std::string stop_;
  std::string stop_after_chunk_;  // why the chunk was cut short, once it is taken
};

/// The reader's stack: a text that would make it larger than a text may be
/// (and the few nestings around it) throws TooLong instead.
class JsonTextStack {
 public:
  struct TooLong {};
  static constexpr bool kNeedFree = true;
  void* Malloc(size_t size) { return Realloc(nullptr, 0, size); }
  void* Realloc(void* block, size_t old_size, size_t size);
  static void Free(void* block);
};

/// The reader, for UTF-8 in and out.
using JsonReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTextStack>;
/// One value at a time (the rest read by the next Parse), iterative, every
/// text's UTF-8 checked.
inline constexpr unsigned kJsonReading =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseStopWhenDoneFlag |
    rapidjson::kParseNumbersAsStringsFlag;

/// What a reading error means, in the tool's words.
std::string JsonErrorText(rapidjson::ParseErrorCode code);

}  // namespace tools
