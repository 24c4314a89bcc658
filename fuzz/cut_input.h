#pragma once
// The input of the targets that read in pieces: the first byte says how many
// bytes after it choose the piece lengths (the cuts); the rest is the stream.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

struct CutInput {
  std::string_view cuts;
  std::string_view stream;
};

/// False when the input is too short to hold its cuts.
inline bool SplitCutInput(const uint8_t* data, size_t size, CutInput& out) {
  if (size == 0) return false;
  size_t cut_bytes = data[0] % 8;
  if (cut_bytes + 1 > size) return false;
  const char* bytes = reinterpret_cast<const char*>(data);
  out.cuts = std::string_view(bytes + 1, cut_bytes);
  out.stream = std::string_view(bytes + 1 + cut_bytes, size - 1 - cut_bytes);
  return true;
}

}  // namespace fuzz
