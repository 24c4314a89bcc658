#include "pc/sauce.h"

#include "pc/little_endian.h"

namespace pc {

namespace {

constexpr std::string_view kSauceId = "SAUCE";
constexpr std::string_view kCommentId = "COMNT";
constexpr char kEndOfText = 0x1A;
// Where the fields stand in the record.
constexpr size_t kDataTypeAt = 94, kFileTypeAt = 95, kColumnsAt = 96, kLinesAt = 98, kCommentsAt = 104, kFlagsAt = 105;

uint8_t Byte(std::string_view record, size_t at) { return static_cast<uint8_t>(record[at]); }

}  // namespace

ArtFile SplitSauce(std::string_view bytes) {
  ArtFile art;
  std::string_view text = bytes;
  if (bytes.size() >= kSauceLength && bytes.substr(bytes.size() - kSauceLength, kSauceId.size()) == kSauceId) {
    std::string_view record = bytes.substr(bytes.size() - kSauceLength);
    text.remove_suffix(kSauceLength);
    Sauce sauce;
    sauce.data_type = Byte(record, kDataTypeAt);
    sauce.file_type = Byte(record, kFileTypeAt);
    sauce.columns = GetLittleEndian<uint16_t>(record, kColumnsAt);
    sauce.lines = GetLittleEndian<uint16_t>(record, kLinesAt);
    sauce.ice_colours = (Byte(record, kFlagsAt) & 1) != 0;
    // A comment block is taken off only where the record's count says it stands.
    const size_t comments = Byte(record, kCommentsAt);
    const size_t block = kCommentId.size() + comments * kSauceCommentLength;
    if (comments > 0 && text.size() >= block && text.substr(text.size() - block, kCommentId.size()) == kCommentId) {
      text.remove_suffix(block);
      sauce.comment_lines = comments;
    }
    art.sauce = sauce;
  }
  // DOS text ends at its Ctrl-Z: what follows is for editors, not callers.
  art.text = text.substr(0, text.find(kEndOfText));
  return art;
}

}  // namespace pc
