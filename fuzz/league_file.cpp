// A league file over arbitrary bytes, as the mail may bring it: the signed
// form is read or refused with a reason, never past its caps, and every body
// a reader takes (the envelope's, or the bytes themselves as each kind's
// body) writes back to exactly the bytes it was read from, the one written
// form that keeps a merge's outcome the same on every board.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "league/bodies.h"
#include "league/fields.h"
#include "league/signed_file.h"

namespace {

void CheckBodies(const std::string& body) {
  std::string fault;
  if (auto join = league::ReadJoinBody(body, fault); join && league::JoinBody(*join) != body) std::abort();
  if (auto list = league::ReadMembersBody(body, fault); list && league::MembersBody(*list) != body) std::abort();
  if (auto set = league::ReadSetBody(body, fault); set && league::SetBody(*set) != body) std::abort();
  for (bool with_board : {false, true})
    if (auto results = league::ReadResultLines(body, with_board, "AAA", fault);
        results && league::ResultLines(*results, with_board) != body)
      std::abort();
  if (auto standings = league::ReadStandingsBody(body, 0, fault);
      standings && league::StandingsBody(*standings) != body)
    std::abort();
  if (auto text = league::UnescapeField(body); text && league::EscapeField(*text) != body) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string fault;
  std::optional<league::OpenedFile> file = league::OpenFile(bytes, fault);
  if (file.has_value() == !fault.empty()) std::abort();
  if (file) {
    const league::Envelope& e = file->envelope;
    if (e.body.size() > league::MostBodyBytes(e.kind) || file->signature.size() != 64) std::abort();
    if (file->signed_bytes.size() + 10 + 128 + 1 != bytes.size()) std::abort();
    if (!league::IsLeagueName(e.league) || !league::IsBoardTag(e.from)) std::abort();
    CheckBodies(e.body);
  }
  CheckBodies(bytes);
  return 0;
}
