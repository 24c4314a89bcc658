#include "tools/line_stream.h"

#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

namespace tools {

namespace {
bool IsDoorEnd(char c) { return c == '\n' || c == '\r' || c == '\x1A'; }

constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;

/// The high bit of each byte of `word` below `limit` (at most 0x80); the
/// lowest byte marked is always one, those above it may be marked wrongly.
constexpr uint64_t BytesBelow(uint64_t word, uint8_t limit) { return (word - limit * kOnes) & ~word & kHigh; }

/// The first CR, LF or Ctrl-Z in `size` bytes, or `size`. Sixteen bytes are
/// compared at once where the processor has SSE2; then eight at a time: a
/// word with no byte below 0x1B holds no end, and in one that does, the
/// first end is the lowest byte equal to one of the three.
size_t FirstDoorEnd(const char* data, size_t size) {
  const char* p = data;
  const char* const end = data + size;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), ctrl_z = _mm_set1_epi8('\x1A');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                                      _mm_cmpeq_epi8(bytes, ctrl_z));
    if (const int found = _mm_movemask_epi8(ends))
      return static_cast<size_t>(p - data) + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(found)));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (BytesBelow(word, 0x1B) == 0) continue;
      const uint64_t ends = BytesBelow(word ^ ('\n' * kOnes), 1) | BytesBelow(word ^ ('\r' * kOnes), 1) |
                            BytesBelow(word ^ (0x1A * kOnes), 1);
      if (ends != 0) return static_cast<size_t>(p - data) + static_cast<size_t>(std::countr_zero(ends)) / 8;
    }
  }
  for (; p < end; ++p)
    if (IsDoorEnd(*p)) return static_cast<size_t>(p - data);
  return size;
}

}  // namespace

LineStream::LineStream(std::string_view bytes, LineEnds ends)
    : ends_(ends), bytes_(bytes), at_end_(true), size_(bytes.size()) {}

LineStream::LineStream(const pc::DosFiles& files, std::string_view name, LineEnds ends, uint64_t offset,
                       size_t first_line, size_t chunk)
    : ends_(ends), chunk_(chunk), base_(offset), number_(first_line - 1) {
  pc::Resolved r = files.Resolve(name);
  if (r.error != pc::doserr::kNone) {
    error_ = r.error;
    return;
  }
  pc::FileSystem::Opened opened = files.file_system().Open(r.host_path, O_RDONLY, 0);
  if (!opened.file) {
    error_ = pc::ReadError(opened.error);
    return;
  }
  file_ = std::move(opened.file);
  pc::FileStatus status;
  if (file_->Status(status) == 0) size_ = status.size;
}

bool LineStream::Fill() {
  if (at_end_ || !file_) return false;
  // The bytes not yet taken go to the front; a chunk more is read behind them.
  const size_t kept = filled_ - pos_;
  if (capacity_ < kept + chunk_) {
    capacity_ = std::max(2 * capacity_, kept + chunk_);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity_);
    if (kept > 0) std::memcpy(bigger.get(), buffer_.get() + pos_, kept);
    buffer_ = std::move(bigger);
  } else {
    if (kept > 0) std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
  }
  base_ += pos_;
  pos_ = 0;
  int64_t n = file_->ReadAt(buffer_.get() + kept, chunk_, base_ + kept);
  if (n <= 0) {
    if (n < 0) error_ = pc::ReadError(static_cast<int>(-n));
    at_end_ = true;
    n = 0;
  }
  filled_ = kept + static_cast<size_t>(n);
  bytes_ = std::string_view(buffer_.get(), filled_);
  return n > 0;
}

inline size_t LineStream::FindEnd(size_t from) const {
  const char* data = bytes_.data();
  const size_t size = bytes_.size();
  if (from >= size) return std::string_view::npos;  // nothing read yet (data may be null)
  if (ends_ == LineEnds::kSource) {
    const void* lf = std::memchr(data + from, '\n', size - from);
    return lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : std::string_view::npos;
  }
  return FindDoorEnd(from);
}

size_t LineStream::FindDoorEnd(size_t from) const {
  // A CR, an LF or a Ctrl-Z, whichever comes first.
  const size_t end = from + FirstDoorEnd(bytes_.data() + from, bytes_.size() - from);
  return end < bytes_.size() ? end : std::string_view::npos;
}

bool LineStream::Next(StreamLine& line) {
  if (ctrl_z_) return false;
  size_t end = FindEnd(pos_);
  if (end != std::string_view::npos && end - pos_ <= kLongestLineKept &&
      (bytes_[end] == '\n' || (bytes_[end] == '\r' && end + 1 < bytes_.size()))) {
    // The usual line, whole in the buffer: ended by an LF, or by a CR whose
    // next byte is here to tell whether an LF follows.
    line.number = ++number_;
    line.offset = base_ + pos_;
    line.cut = false;
    line.text = bytes_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (bytes_[end] == '\r' && bytes_[pos_] == '\n') ++pos_;
    if (ends_ == LineEnds::kSource && !line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    return true;
  }
  // Read on until the line's end is here, or its first kLongestLineKept bytes.
  while (end == std::string_view::npos && bytes_.size() - pos_ <= kLongestLineKept && Fill()) end = FindEnd(pos_);
  // A door's CR may be the first half of a CR LF that the next read brings.
  if (ends_ == LineEnds::kDoor && end != std::string_view::npos && end + 1 == bytes_.size() && bytes_[end] == '\r') {
    const size_t from = end - pos_;
    Fill();  // moves the bytes not yet taken to the front, whether or not more come
    end = pos_ + from;
  }
  if (end == std::string_view::npos && bytes_.size() == pos_) return false;
  if (end != std::string_view::npos && end == pos_ && bytes_[end] == '\x1A') {
    // A Ctrl-Z where a line would start ends the text without one.
    ++pos_;
    NoteCtrlZ(number_ + 1);
    return false;
  }
  line.number = ++number_;
  line.offset = base_ + pos_;
  line.cut = end == std::string_view::npos && bytes_.size() - pos_ > kLongestLineKept;
  if (line.cut) {
    // A line too long to keep: its start is kept, the rest passed over.
    cut_.assign(bytes_.substr(pos_, kLongestLineKept));
    line.text = cut_;
    pos_ = bytes_.size();
    while (Fill() && (end = FindEnd(pos_)) == std::string_view::npos) pos_ = bytes_.size();
    if (end == std::string_view::npos) return true;
  } else {
    if (end == std::string_view::npos) end = bytes_.size();
    line.cut = end - pos_ > kLongestLineKept;
    line.text = bytes_.substr(pos_, std::min(end - pos_, kLongestLineKept));
  }
  pos_ = end;
  if (pos_ < bytes_.size()) {
    const char c = bytes_[pos_++];
    if (c == '\x1A') NoteCtrlZ(line.number);
    if (c == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  }
  if (ends_ == LineEnds::kSource && !line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
  return true;
}

void LineStream::NoteCtrlZ(size_t line) {
  ctrl_z_ = true;
  ctrl_z_line_ = line;
  const uint64_t after = base_ + pos_;  // pos_ is just past the Ctrl-Z
  const uint64_t size = file_ ? size_ : bytes_.size();
  bytes_after_ctrl_z_ = size > after ? size - after : 0;
}

}  // namespace tools
