/*
 * Finds the drop file's path, picks its kind and parses it into a throwaway context, from which
 * port and node are taken. A file that can't be read, matched or parsed yields the defaults, so
 * port 0 alone doesn't prove local use.
 */
#include "door/drop_line.h"

#include "door/bbs_type.h"
#include "door/config_file.h"
#include "door/door.h"
#include "door/drop_file.h"
#include "pc/dos_files.h"

namespace door {

DropLine PeekDropLine(const pc::DosFiles& files, const std::string& command_tail, const std::string& drop_file_path) {
  DropLine line;
  std::string tail = CapitalTail(command_tail);
  std::string path = drop_file_path;
  if (path.empty()) {
    std::optional<std::string> config = files.ReadFile(ConfigFileNameOf(tail), nullptr, kDoorFileLimit);
    if (!config) return line;
    path = ParseConfigFile(*config).drop_file_path;
  }
  const BbsType* type = ChooseBbsType(path, tail);
  // With no kind, bytes stays empty too, so the test below also guards type.
  std::optional<std::string> bytes = type ? files.ReadFile(path, nullptr, kDoorFileLimit) : std::nullopt;
  if (!bytes) return line;

  DoorContext ctx;
  ctx.BbsType = type->key;
  ctx.DataBits = 8;
  KeptValues kept;
  if (!ParseDropFile(*type->kind, *bytes, ctx, kept).empty()) return line;
  // Must precede reading the node: a kind's step may set it, as NoFlagsOnNodeOne sets 1.
  if (type->kind->remaining) type->kind->remaining(ctx);
  // Speed 1 means local, whatever ComPortNumber holds.
  line.port = ctx.ConnectSpeed == 1 ? 0 : WholeNumber(ctx.ComPortNumber);
  line.node = WholeNumber(ctx.NodeNumber);
  if (type->kind->handed_line) {
    HandedLine handed = type->kind->handed_line(kept);
    line.comm_type = handed.comm_type;
    line.handle = handed.handle;
    line.drop_file = path;
    line.comm_type_line = handed.comm_type_line;
    line.handle_line = handed.handle_line;
  }
  return line;
}

}  // namespace door
