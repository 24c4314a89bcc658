#pragma once
// A text file read a line at a time in bounded memory, for the sysop's tool:
// a pool of a million questions is read once from the disk, never held
// whole. Lines end as the reader is told: the source form's LF (a CR before
// it dropped), or the door's CR LF, bare LF or bare CR with a Ctrl-Z ending
// the text, as pc::TextReader reads the question file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pc/dos_files.h"

namespace tools {

/// How lines end.
enum class LineEnds {
  kSource,  ///< LF, a CR before it dropped; a Ctrl-Z is text
  kDoor,    ///< CR LF, LF or CR; a Ctrl-Z ends the text
};

/// The longest line kept whole; a longer one is cut there (and told so).
inline constexpr size_t kLongestLineKept = 64 << 10;

/// One line as read.
struct StreamLine {
  std::string_view text;  ///< without its end; valid until the next read
  size_t number = 0;      ///< from 1
  uint64_t offset = 0;    ///< where the line starts in the file
  bool cut = false;       ///< longer than kLongestLineKept: only that much is here
};

class LineStream {
 public:
  /// Reads bytes in memory, which must outlive the stream.
  LineStream(std::string_view bytes, LineEnds ends);
  /// How much of a file one read takes, unless told.
  static constexpr size_t kChunk = 1 << 20;

  /// Reads a file found as DosFiles finds names, from `offset` on, counting
  /// that line as `first_line`, `chunk` bytes a read (a few lines wanted
  /// from a big file need not bring a megabyte each). Check error() before
  /// reading.
  LineStream(const pc::DosFiles& files, std::string_view name, LineEnds ends, uint64_t offset = 0,
             size_t first_line = 1, size_t chunk = kChunk);

  /// The DOS error of the open or of the last read, or 0.
  int error() const { return error_; }
  /// The file's size at the open (the bytes' size in memory).
  uint64_t size() const { return size_; }

  /// The next line; false at the end of the text (or on a read error).
  bool Next(StreamLine& line);

  /// For the door's ends, once Next has said false: whether a Ctrl-Z ended the
  /// text, the line it stood on and the bytes after it.
  bool ended_by_ctrl_z() const { return ctrl_z_; }
  size_t ctrl_z_line() const { return ctrl_z_line_; }
  uint64_t bytes_after_ctrl_z() const { return bytes_after_ctrl_z_; }

 private:
  /// Reads more of the file behind the bytes not yet taken; false at its end.
  bool Fill();
  /// Where the line starting at `from` ends (its first end byte), or npos.
  size_t FindEnd(size_t from) const;
  size_t FindDoorEnd(size_t from) const;
  /// A Ctrl-Z ended the text on `line`; pos_ is just past it.
  void NoteCtrlZ(size_t line);

  std::unique_ptr<pc::File> file_;
  LineEnds ends_;
  size_t chunk_ = kChunk;
  std::unique_ptr<char[]> buffer_;  // the file's bytes read and not yet taken
  size_t capacity_ = 0;
  size_t filled_ = 0;
  std::string cut_;           // the start of the last line cut
  std::string_view bytes_;    // buffer_, or the bytes in memory
  size_t pos_ = 0;            // the first byte not yet taken in bytes_
  uint64_t base_ = 0;         // the file offset of bytes_[0]
  bool at_end_ = false;       // nothing more to read
  size_t number_ = 0;
  int error_ = 0;
  uint64_t size_ = 0;
  bool ctrl_z_ = false;
  size_t ctrl_z_line_ = 0;
  uint64_t bytes_after_ctrl_z_ = 0;
};

}  // namespace tools
