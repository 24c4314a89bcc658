// The telnet decoder over arbitrary wire bytes, read in arbitrary pieces:
// it never gives the door more bytes than it took, nor answers with more than
// it was sent; plain bytes pass as sent (DEL too: the door's input rubs out
// on BS and DEL alike), and whatever the door sends arrives as sent.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cut_input.h"
#include "host/telnet_codec.h"

namespace {

/// Decodes the wire in pieces whose lengths come from `cuts`; checks each read.
std::string DecodeInPieces(std::string_view wire, std::string_view cuts, std::string* replies = nullptr) {
  host::TelnetCodec codec;
  std::string start;
  codec.Start(start);
  std::string data, to_wire;
  size_t at = 0, cut = 0;
  while (at < wire.size()) {
    size_t piece = cuts.empty() ? wire.size() : 1 + static_cast<unsigned char>(cuts[cut++ % cuts.size()]) % 64;
    std::string_view read = wire.substr(at, piece);
    at += read.size();
    size_t data_before = data.size();
    codec.Decode(read, data, to_wire);
    // Each read within its own size, so the line's input buffer can be trusted;
    // the answers within what came so far (a request may span two reads).
    if (data.size() - data_before > read.size()) std::abort();
    if (to_wire.size() > at) std::abort();
  }
  if (replies) *replies = to_wire;
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first bytes choose how the wire is cut into reads.
  fuzz::CutInput input;
  if (!fuzz::SplitCutInput(data, size, input)) return 0;
  std::string_view cuts = input.cuts, wire = input.stream;

  // Anything: within bounds, and the same however it is cut.
  std::string replies_whole, replies_cut;
  std::string whole = DecodeInPieces(wire, {}, &replies_whole);
  if (DecodeInPieces(wire, cuts, &replies_cut) != whole || replies_cut != replies_whole) std::abort();

  // Without IAC the bytes are the caller's text.
  std::string plain;
  for (char c : wire)
    if (c != '\xFF') plain.push_back(c);
  if (DecodeInPieces(plain, cuts) != plain) std::abort();

  // The door's bytes, encoded and read by the other side, are its bytes.
  host::TelnetCodec server;
  std::string encoded;
  server.Encode(wire, encoded);
  if (DecodeInPieces(encoded, cuts) != wire) std::abort();
  return 0;
}
