/*
 * Feeds a JSON parser a file one chunk at a time and keeps the reason when reading stops early.
 * Refill loads a chunk once the one before is used up; a '\0' under the cursor means the input has
 * ended, and stop_ then tells why, empty at a plain end of file. The stack's allocator limits its
 * growth by throwing, and JsonErrorText puts RapidJSON's error codes into words.
 */
#include "tools/json_input.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace tools {

namespace {

/// The most the reader's stack holds: twice the longest text, so that one a
/// little longer is read whole and told by its length, and one far longer
/// stops here; a nesting takes a few bytes.
constexpr size_t kMostStack = 2 * kLongestJsonText;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

JsonInput::JsonInput(std::unique_ptr<pc::File> file, uint64_t limit) : file_(std::move(file)), limit_(limit) {
  Refill();
  for (char mark : kByteOrderMark) {
    if (Peek() != mark) break;
    Advance();
  }
}

// Leaves a lone '\0' as the whole buffer, and ended_ keeps any later Refill from reading again.
void JsonInput::End(std::string why) {
  ended_ = true;
  stop_ = std::move(why);
  buffer_[0] = '\0';
  current_ = last_ = buffer_.data();
}

void JsonInput::Refill() {
  if (ended_) return;
  offset_ += chunk_size_;  // every byte of the chunk before was taken
  chunk_size_ = 0;
  // A reason found in the chunk before waits until its good bytes are taken, so a fault in them
  // can be met first.
  if (!stop_after_chunk_.empty()) return End(std::exchange(stop_after_chunk_, {}));
  const int64_t n = file_->ReadAt(buffer_.data(), kChunk, offset_);
  if (n < 0) return End("it cannot be read to its end");
  size_t size = static_cast<size_t>(n);
  // A file of exactly the limit passes. With a limit of 1000, an offset of 900 and 200 bytes read,
  // 100 are kept and the next Refill ends the input.
  if (offset_ + size > limit_) {
    size = static_cast<size_t>(limit_ - offset_);
    stop_after_chunk_ = "it is over " + std::to_string(limit_ >> 20) + " MB";
  }
  // A NUL of the file's own would pass for the end mark, so the chunk is cut before it. This comes
  // after the limit's cut: a NUL within the limit replaces that reason, one beyond it is not seen.
  if (const void* nul = std::memchr(buffer_.data(), '\0', size)) {
    size = static_cast<size_t>(static_cast<const char*>(nul) - buffer_.data());
    stop_after_chunk_ = "a NUL byte stands at byte " + std::to_string(offset_ + size + 1);
  }
  // Besides the end of the file, this is a NUL or the limit right at the chunk's start; last_
  // below needs at least one byte.
  if (size == 0) return End(std::exchange(stop_after_chunk_, {}));
  chunk_size_ = size;
  current_ = buffer_.data();
  last_ = buffer_.data() + size - 1;
}

bool JsonInput::SkipBlanks() {
  for (char c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) Advance();
  return Peek() != '\0';
}

void* JsonTextStack::Realloc(void* block, size_t, size_t size) {
  if (size > kMostStack) throw TooLong{};
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  // On failure realloc leaves the old block as it was, still its owner's to free; throwing keeps a
  // null pointer from reaching the parser's stack.
  void* bigger = std::realloc(block, size);
  if (!bigger) throw std::bad_alloc();
  return bigger;
}

void JsonTextStack::Free(void* block) { std::free(block); }

std::string JsonErrorText(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty: return "nothing but blanks";
    case rapidjson::kParseErrorDocumentRootNotSingular: return "more follows the value";
    case rapidjson::kParseErrorValueInvalid: return "no value begins here";
    case rapidjson::kParseErrorObjectMissName: return "a member of an object has no name";
    case rapidjson::kParseErrorObjectMissColon: return "a colon is missing after a member's name";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket: return "a comma or a } is missing after a member";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket: return "a comma or a ] is missing after an element";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex: return "a \\u escape without four hexadecimal digits";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid: return "a \\u escape of half a surrogate pair";
    case rapidjson::kParseErrorStringEscapeInvalid: return "an unknown escape, or a control character not escaped";
    case rapidjson::kParseErrorStringMissQuotationMark: return "a text without its closing quotation mark";
    case rapidjson::kParseErrorStringInvalidEncoding: return "a text of ill-formed UTF-8";
    case rapidjson::kParseErrorNumberTooBig: return "a number too big";
    case rapidjson::kParseErrorNumberMissFraction: return "a number without the digits after its point";
    case rapidjson::kParseErrorNumberMissExponent: return "a number without the digits of its exponent";
    default: return "it cannot be read as JSON";
  }
}

}  // namespace tools
