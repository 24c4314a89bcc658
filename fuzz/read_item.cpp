// The item primitive: no item holds a line end, every item read moves the
// reader on, and reading ends.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/drop_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool number = (data[0] & 1) != 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  pc::TextReader in(bytes);
  std::string item;
  size_t items = 0;
  for (;;) {
    size_t before = in.position();
    if (!door::ReadItem(in, number, item)) break;
    if (in.position() <= before) std::abort();
    if (item.find_first_of("\r\n") != std::string::npos) std::abort();
    if (++items > bytes.size()) std::abort();
  }
  if (!item.empty() || !in.AtEnd()) std::abort();
  return 0;
}
