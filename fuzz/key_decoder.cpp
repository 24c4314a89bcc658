// The keyboard decoder over arbitrary terminal bytes: every key is one
// character or a 0 and a scan code; the keys do not depend on how the bytes
// were split into reads; Flush always
// leaves it waiting for nothing; printable ASCII comes through as typed.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cut_input.h"
#include "host/key_decoder.h"

namespace {

std::vector<std::string> Decode(std::string_view bytes, std::string_view cuts) {
  host::KeyDecoder decoder;
  std::vector<std::string> keys;
  size_t at = 0, cut = 0;
  while (at < bytes.size()) {
    size_t piece = bytes.size() - at;
    if (!cuts.empty()) piece = 1 + static_cast<unsigned char>(cuts[cut++ % cuts.size()]) % 16;
    decoder.Feed(bytes.substr(at, piece), keys);
    at += piece;
  }
  decoder.Flush(keys);
  if (decoder.Pending()) std::abort();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CutInput input;
  if (!fuzz::SplitCutInput(data, size, input)) return 0;
  std::string_view cuts = input.cuts, bytes = input.stream;

  std::vector<std::string> keys = Decode(bytes, {});
  for (const std::string& key : keys) {
    bool character = key.size() == 1;
    bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
    if (!character && !extended) std::abort();
  }
  if (keys.size() > bytes.size()) std::abort();
  if (Decode(bytes, cuts) != keys) std::abort();

  // A held ESC or sequence flushed mid-way: the decoder starts afresh.
  {
    host::KeyDecoder decoder;
    std::vector<std::string> mid;
    decoder.Feed(bytes.substr(0, bytes.size() / 2), mid);
    decoder.Flush(mid);
    if (decoder.Pending()) std::abort();
    mid.clear();
    decoder.Feed("x", mid);
    if (mid != std::vector<std::string>{"x"}) std::abort();
  }

  std::string printable;
  for (char c : bytes) printable.push_back(static_cast<char>(0x20 + static_cast<unsigned char>(c) % 95));
  std::vector<std::string> typed = Decode(printable, cuts);
  if (typed.size() != printable.size()) std::abort();
  for (size_t i = 0; i < typed.size(); ++i)
    if (typed[i] != std::string(1, printable[i])) std::abort();
  return 0;
}
