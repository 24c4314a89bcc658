// The line primitive: every byte of a text goes into a line or its line end,
// no line holds a line end, and reading always moves on; read by the text's
// own line end, its lines and that end make the text again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  pc::TextReader in(bytes);
  size_t taken = 0;
  while (!in.AtEnd()) {
    size_t before = in.position();
    std::string line = in.ReadLine();
    if (in.position() <= before) std::abort();
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    // A line and its end: one or two characters past the line.
    size_t end = in.position() - before - line.size();
    if (end > 2 || (end == 0 && !in.AtEnd())) std::abort();
    taken += in.position() - before;
  }
  size_t ctrl_z = bytes.find('\x1A');
  if (taken != (ctrl_z == std::string::npos ? size : ctrl_z)) std::abort();
  // Read by the text's own line end, its lines and that end give it back.
  const pc::LineEnd own = pc::OwnLineEnd(bytes);
  pc::TextReader by_own(bytes, own);
  std::string again;
  while (!by_own.AtEnd()) {
    size_t before = by_own.position();
    std::string line = by_own.ReadLine();
    if (by_own.position() <= before) std::abort();
    again += line;
    if (by_own.position() - before > line.size()) again += pc::LineEndBytes(own);
  }
  if (again != bytes.substr(0, ctrl_z)) std::abort();
  return 0;
}
