/*
 * Writes an envelope as signed bytes and reads such bytes back under strict rules. SealFile builds
 * the header, adds the body, signs both and appends the signature line. OpenFile checks the size,
 * lets ReadHeader walk the header lines in their fixed order, then cuts out the body by its stated
 * length and demands a signature line that ends the file. It proves only the form: a caller must
 * pass the result to SignedBy before relying on who sent it. The position `at` is carried through
 * all of these steps.
 */
#include "league/signed_file.h"

#include <array>

#include "league/fields.h"
#include "league/keys.h"

namespace league {

namespace {

constexpr std::string_view kMagic = "lorvo-league 1";
constexpr std::string_view kSignatureWord = "signature ";

struct KindRow {
  Kind kind;
  const char* word;
  size_t most_body;
};

// The table serves both directions: the word written and recognised, and the cap for the body. A
// new Kind needs a row here, or RowOf falls back to the row for join.
constexpr std::array<KindRow, 5> kKinds = {{
    {Kind::kJoin, "join", 2 * 1024},
    {Kind::kMembers, "members", 64 * 1024},
    {Kind::kSet, "set", 64 * 1024},
    {Kind::kResult, "result", 128 * 1024},
    {Kind::kStandings, "standings", 128 * 1024},
}};

const KindRow& RowOf(Kind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row;
  return kKinds[0];
}

/// Reads the header line "key value" at `at`, moving `at` past it; the value,
/// or nullopt when the line is not that key's.
std::optional<std::string_view> HeaderValue(std::string_view bytes, size_t& at, std::string_view key) {
  size_t end = bytes.find('\n', at);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = bytes.substr(at, end - at);
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') return std::nullopt;
  at = end + 1;
  return line.substr(key.size() + 1);
}

// The order of the lines must match ReadHeader, which accepts no other. The body follows directly
// after the LF of the size line.
std::string Header(const Envelope& e) {
  std::string text(kMagic);
  text += "\nkind ";
  text += KindWord(e.kind);
  text += "\nleague " + e.league + "\nfrom " + e.from + "\nseq " + std::to_string(e.seq) + "\nday " + DayText(e.day) +
          "\nmade " + std::to_string(e.made) + "\nsize " + std::to_string(e.body.size()) + "\n";
  return text;
}

/// The header's fields into `e`; the fault, or empty.
std::string ReadHeader(std::string_view bytes, size_t& at, Envelope& e, uint64_t& size) {
  size_t end = bytes.find('\n');
  // The whole first line must match, so a longer version number is refused too.
  if (end == std::string_view::npos || bytes.substr(0, end) != kMagic) return "not a league file of this version";
  at = end + 1;
  std::optional<std::string_view> kind = HeaderValue(bytes, at, "kind");
  const KindRow* row = nullptr;
  // A missing line and an unknown word both leave `row` null and give the same fault.
  for (const KindRow& r : kKinds)
    if (kind && *kind == r.word) row = &r;
  if (!row) return "no kind this program knows";
  e.kind = row->kind;
  std::optional<std::string_view> name = HeaderValue(bytes, at, "league");
  if (!name || !IsLeagueName(*name)) return "no league name";
  e.league = *name;
  std::optional<std::string_view> from = HeaderValue(bytes, at, "from");
  if (!from || !IsBoardTag(*from)) return "no board tag";
  e.from = *from;
  std::optional<std::string_view> seq = HeaderValue(bytes, at, "seq");
  std::optional<uint64_t> seq_number = seq ? ParseNumber(*seq, UINT64_C(1) << 53) : std::nullopt;
  if (!seq_number) return "no sequence number";
  e.seq = *seq_number;
  std::optional<std::string_view> day = HeaderValue(bytes, at, "day");
  std::optional<DayNumber> day_number = day ? ParseDay(*day) : std::nullopt;
  if (!day_number) return "no day";
  e.day = *day_number;
  std::optional<std::string_view> made = HeaderValue(bytes, at, "made");
  std::optional<uint64_t> made_time = made ? ParseNumber(*made, UINT64_C(253402300799)) : std::nullopt;
  if (!made_time) return "no time it was made";
  e.made = static_cast<int64_t>(*made_time);
  std::optional<std::string_view> size_text = HeaderValue(bytes, at, "size");
  // The kind was read first because its row sets the cap here.
  std::optional<uint64_t> body_size = size_text ? ParseNumber(*size_text, row->most_body) : std::nullopt;
  if (!body_size) return std::string("no body size, or a body over the ") + row->word + " file's cap";
  size = *body_size;
  return {};
}

}  // namespace

const char* KindWord(Kind kind) { return RowOf(kind).word; }
size_t MostBodyBytes(Kind kind) { return RowOf(kind).most_body; }

std::string SealFile(const Envelope& envelope, const SecretKey& secret) {
  std::string bytes = Header(envelope) + envelope.body;
  // The signature covers header and body only, so it is made before its own line is added.
  std::string signature = Sign(bytes, secret);
  bytes += std::string(kSignatureWord) + HexOf(signature) + "\n";
  return bytes;
}

std::optional<OpenedFile> OpenFile(std::string_view bytes, std::string& fault) {
  if (bytes.size() > kMostFileBytes) {
    fault = "over the size cap";
    return std::nullopt;
  }
  OpenedFile file;
  size_t at = 0;
  uint64_t size = 0;
  fault = ReadHeader(bytes, at, file.envelope, size);
  if (!fault.empty()) return std::nullopt;
  // `at` never passes the end, so the subtraction cannot wrap, as adding an untested size to `at`
  // might.
  if (bytes.size() - at < size) {
    fault = "cut short";
    return std::nullopt;
  }
  file.envelope.body = bytes.substr(at, size);
  at += size;
  // Kept exactly as received, so the signature is checked on the sender's bytes and not on a
  // header written anew.
  file.signed_bytes = bytes.substr(0, at);
  std::string_view rest = bytes.substr(at);
  std::optional<std::string> signature;
  // The word's 10 bytes, 128 hex digits and the LF make exactly 139 bytes; one byte more or less
  // is refused.
  if (rest.size() == kSignatureWord.size() + 2 * kSignatureBytes + 1 &&
      rest.substr(0, kSignatureWord.size()) == kSignatureWord && rest.back() == '\n')
    signature = BytesOfHex(rest.substr(kSignatureWord.size(), 2 * kSignatureBytes), kSignatureBytes);
  if (!signature) {
    fault = rest.size() < kSignatureWord.size() ? "cut short" : "no signature line where it belongs";
    return std::nullopt;
  }
  file.signature = *signature;
  return file;
}

bool SignedBy(const OpenedFile& file, std::string_view public_key) {
  return SignatureHolds(file.signed_bytes, file.signature, public_key);
}

}  // namespace league
