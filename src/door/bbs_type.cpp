#include "door/bbs_type.h"

#include "door/drop_file.h"
#include "pc/text.h"

namespace door {

// The kinds the rows name, each defined in a file of its own. A new kind is
// one more row here, with its name below, and the file of its DropFileKind.
extern const DropFileKind kPcb14;
extern const DropFileKind kPcb12;
extern const DropFileKind kDoorSys;
extern const DropFileKind kDorInfo;
extern const DropFileKind kCallInfo;
extern const DropFileKind kDoor32;

namespace {

constexpr BbsType kTypes[] = {
    // PCBoard 14 is what a PCBOARD.SYS is read as unless a PCBoard 12 key says otherwise.
    {"PCB14", &kPcb14, "PCBOARD.SYS", false, nullptr},
    {"PCB121", &kPcb12, nullptr, true, "PCBOARD.SYS of PCBoard 12, the caller on COM1"},
    {"PCB122", &kPcb12, nullptr, true, "PCBOARD.SYS of PCBoard 12, the caller on COM2"},
    {"DOORSYS", &kDoorSys, "DOOR.SYS", true, "DOOR.SYS"},
    // DORINFOx.DEF: x is the node (1 to 9, then A for node 10 and on, as Synchronet names them).
    {"RBBS", &kDorInfo, "DORINFO?.DEF", true, "DORINFOx.DEF"},
    {"WILDCAT", &kCallInfo, "CALLINFO.BBS", true, "CALLINFO.BBS of Wildcat"},
    {"DOOR32", &kDoor32, "DOOR32.SYS", true, "DOOR32.SYS"},
};

bool EndsWithName(std::string_view path, std::string_view name) {
  if (path.size() < name.size()) return false;
  std::string_view end = path.substr(path.size() - name.size());
  // Only the path is put in capitals, so a table name with a small letter could not match.
  for (size_t i = 0; i < name.size(); ++i)
    if (name[i] != '?' && pc::UpperCase(end[i]) != name[i]) return false;
  return true;
}

std::string Joined(bool names) {
  std::string out;
  for (const BbsType& type : kTypes) {
    std::string item = names ? (type.name ? type.name : "") : (type.command_key ? type.key : "");
    if (item.empty()) continue;
    if (names && item.find('?') != std::string::npos) item[item.find('?')] = 'x';
    out += (out.empty() ? "" : ", ") + item;
  }
  return out;
}

}  // namespace

std::span<const BbsType> BbsTypes() { return kTypes; }

const BbsType* TypeByName(std::string_view path) {
  for (const BbsType& type : kTypes)
    if (type.name && EndsWithName(path, type.name)) return &type;
  return nullptr;
}

const BbsType* TypeByKey(std::string_view tail) {
  const BbsType* chosen = nullptr;
  // The loop runs on after a match: a tail holding both DOOR32 and RBBS gives DOOR32, the later
  // row.
  for (const BbsType& type : kTypes)
    if (type.command_key && tail.find(type.key) != std::string_view::npos) chosen = &type;
  return chosen;
}

const BbsType* TypeOfKey(std::string_view key) {
  for (const BbsType& type : kTypes)
    if (key == type.key) return &type;
  return nullptr;
}

std::string KnownDropFileNames() { return Joined(true); }
std::string KnownTypeKeys() { return Joined(false); }

}  // namespace door
