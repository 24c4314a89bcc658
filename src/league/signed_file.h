#pragma once
// The one form of every file that travels between the boards of a league: a
// few header lines in a fixed order, the body, and a detached Ed25519
// signature over every byte before it.
//
//   lorvo-league 1
//   kind result
//   league QUIZNET
//   from AAA
//   seq 17
//   day 2027-01-03
//   made 1798977600
//   size 58
//   <the body: exactly `size` bytes>
//   signature <128 hex digits>
//
// Each line ends with LF. Every field is checked: the version, a kind this
// program knows, a league name and a board tag of their own forms, numbers
// without sign or leading zeros, a day of the calendar, a body no larger than
// its kind's cap, and nothing after the signature line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "league/names.h"

namespace league {

class SecretKey;

/// The largest file a board reads from the mail.
inline constexpr size_t kMostFileBytes = 256 * 1024;

enum class Kind {
  kJoin,       ///< a board asks to join (member to coordinator)
  kMembers,    ///< the member list (coordinator to members)
  kSet,        ///< a day's questions (coordinator to members)
  kResult,     ///< a board's league results (member to coordinator)
  kStandings,  ///< the standings (coordinator to members)
};

/// The kind's word in the header.
const char* KindWord(Kind kind);
/// The largest body a file of the kind may carry.
size_t MostBodyBytes(Kind kind);

/// What a file says, before and after its signature.
struct Envelope {
  Kind kind = Kind::kJoin;
  std::string league;
  std::string from;   ///< the sender's board tag
  uint64_t seq = 0;   ///< the sender's count of files, which only grows
  DayNumber day = 0;  ///< the day it is about (the day it was made, for join and members)
  int64_t made = 0;   ///< when it was made, Unix time
  std::string body;
};

/// The file's bytes: the envelope signed with the key.
std::string SealFile(const Envelope& envelope, const SecretKey& secret);

/// A file read back: the envelope, and what its signature is to be checked on.
struct OpenedFile {
  Envelope envelope;
  std::string signed_bytes;  ///< every byte before the signature line
  std::string signature;     ///< its 64 bytes
};

/// Reads a file's bytes; nullopt and `fault` (in words) when they are not one
/// in the strict form above. The signature is not checked here.
std::optional<OpenedFile> OpenFile(std::string_view bytes, std::string& fault);

/// True when the file's signature is the key's.
bool SignedBy(const OpenedFile& file, std::string_view public_key);

}  // namespace league
