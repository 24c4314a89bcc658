#pragma once
// The BBS types: the one table of the drop-file kinds the door knows. The
// type choice at start-up, the reader, the write-back at exit, the host's
// look at the line a board handed over, the door's --help and the tests all
// go by it. Each type is a key (what BbsType holds and the command line may
// give), the drop-file kind it reads and writes back, and the drop-file name
// that chooses it by itself.

#include <span>
#include <string>
#include <string_view>

namespace door {

struct DropFileKind;

struct BbsType {
  /// The key BbsType holds.
  const char* key;
  /// The kind of drop file this type reads at start-up and writes back at exit.
  const DropFileKind* kind;
  /// The ending of a drop file's path that chooses this type, in any case
  /// ('?' stands for any one character); null for none.
  const char* name;
  /// True when the key chooses the type from the command line.
  bool command_key;
  /// What the key chooses, in a few words, for the door's --help; null for a
  /// type no key chooses.
  const char* help;
};

/// Every type, in the table's order (of two keys in a command tail, the later one's wins).
std::span<const BbsType> BbsTypes();

/// The type a drop file's path names by its ending, whatever its case; null for none.
const BbsType* TypeByName(std::string_view path);
/// The type the last key found in the command tail (in capitals) chooses; null for none.
/// Of two keys in the tail, the one later in the table wins.
const BbsType* TypeByKey(std::string_view tail);
/// The type of a key; null for a key that is no type's.
const BbsType* TypeOfKey(std::string_view key);

/// The drop-file names the door knows ("PCBOARD.SYS, DOOR.SYS, ..."), for messages.
std::string KnownDropFileNames();
/// The type keys the command line takes ("PCB121, PCB122, ..."), for messages.
std::string KnownTypeKeys();

}  // namespace door
