// Every drop-file reader of the BBS-type table and its write-back over
// arbitrary bytes, without a disk: whatever the reader takes at start-up must
// be written back, the write-back keeps what it does not own, and a text file
// written back can be read again. A kind added to the table is fuzzed here
// with the others.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/bbs_type.h"
#include "door/drop_file.h"
#include "pc/dos_files.h"
#include "pc/text_reader.h"

namespace {

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

/// One type's reader and write-back over the bytes; aborts on a broken rule.
void CheckType(const door::BbsType& type, std::string_view bytes) {
  const door::DropFileKind& kind = *type.kind;
  const size_t size = bytes.size();

  door::DoorContext ctx;
  ctx.BbsType = type.key;
  ctx.DataBits = 8;
  door::KeptValues kept;
  std::string fault = door::ParseDropFile(kind, bytes, ctx, kept);
  if (kind.is_record() && fault.empty() != (size >= door::kRecordLength)) std::abort();
  if (fault.empty()) {
    // The steps the door and the host's look at the line run on a file read well.
    door::DoorContext cabled = ctx;
    if (kind.com1_cabled) kind.com1_cabled(cabled, kept);
    if (kind.remaining) kind.remaining(cabled);
    if (kind.handed_line) kind.handed_line(kept);
  }
  if (!kind.written_back) return;

  // The write-back from the same bytes; with nothing kept when the read failed,
  // as when the door ends without a drop file read.
  std::string exit_fault;
  float minutes_left = static_cast<float>(size % 200);
  std::optional<std::string> out = door::FormatDropFile(kind, bytes, ctx, kept, minutes_left, exit_fault);
  if (fault.empty() && !out) std::abort();
  if (!out) return;

  if (kind.is_record()) {
    if (out->size() != size) std::abort();
    std::string allowed(door::kRecordLength, '\0');
    for (const door::RecordPut& put : kind.record_puts)
      for (int i = 0; i < put.field.size; ++i) allowed[static_cast<size_t>(put.field.offset + i)] = 1;
    for (size_t i = 0; i < size; ++i)
      if ((*out)[i] != bytes[i] && (i >= door::kRecordLength || !allowed[i])) std::abort();
    return;
  }

  // The lines written, each ended as the file ends its lines (CR LF, a bare
  // LF, or a bare CR in a file without LF), then the lines kept after them. A
  // CR or LF inside a line of the file's own is part of it and stays.
  const pc::LineEnd end = pc::OwnLineEnd(bytes);
  std::string_view line_end = pc::LineEndBytes(end);
  std::string_view written(*out);
  if (kind.keep_trailing) {
    if (!written.ends_with(kept.trailing)) std::abort();
    written.remove_suffix(kept.trailing.size());
  }
  if (Count(written, line_end) != kind.lines.size() || !written.ends_with(line_end)) std::abort();
  if (written.find_first_of("\x1A") != std::string_view::npos) std::abort();
  // Read by the file's own line end, the lines written are as many as the
  // kind writes: no line end of another form moved a line.
  pc::TextReader reader(written, end);
  size_t lines = 0;
  for (; !reader.AtEnd(); ++lines) reader.SkipLine();
  if (lines != kind.lines.size()) std::abort();

  // A file that keeps all the reader's lines reads again.
  if (fault.empty() && kind.lines.size() >= kind.fields.size()) {
    door::DoorContext again;
    again.BbsType = type.key;
    door::KeptValues kept_again;
    if (!door::ParseDropFile(kind, *out, again, kept_again).empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const door::BbsType& type : door::BbsTypes()) CheckType(type, bytes);
  return 0;
}
