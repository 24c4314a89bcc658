/*
 * Looks for a screen file by base name, fills its markers and shows it, and reports by its return
 * value whether the visit must fall back on its own screen.
 */
#include "game/sysop_screens.h"

#include <optional>
#include <vector>

#include "door/door.h"
#include "game/bulletin.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "pc/sauce.h"

namespace game {

std::string ScreenText(std::string_view file_bytes, std::string_view caller_name, std::string_view bbs_name) {
  return door::FillMarkers(pc::SplitSauce(file_bytes).text, {{"@NAME@", ShownName(std::string(caller_name))},
                                                             {"@BBS@", ShownName(std::string(bbs_name))}});
}

bool ShowSysopScreen(door::Door& door, std::string_view name) {
  std::vector<std::string> files;
  // The order is the preference: for TITLE an ANSI caller tries TITLE.ANS, then TITLE.ASC.
  if (door.AnsiCaller()) files.push_back(std::string(name) + kArtExtension);
  files.push_back(std::string(name) + kPlainExtension);
  for (const std::string& file : files) {
    int error = pc::doserr::kNone;
    std::optional<std::string> bytes = door.machine().files().ReadFile(file, &error, kScreenFileLimit);
    // This tests the optional, not its length: a file read as empty still counts as shown.
    if (bytes) {
      const door::DoorContext& ctx = door.ctx();
      door.ShowArt(ScreenText(*bytes, ctx.CallerName, ctx.BbsName));
      return true;
    }
    // A missing file is normal, so it leaves no fault.
    if (error == pc::doserr::kFileNotFound || error == pc::doserr::kPathNotFound) continue;
    // Gives, say, "TITLE.ANS: over 64 KB; not shown", and the loop still tries the plain twin.
    door.KeepFault(file + ": " +
                   (error == pc::doserr::kInsufficientMemory ? "over " + std::to_string(kScreenFileLimit / 1024) + " KB"
                                                             : "could not be read: " + pc::WriteFailureText(error)) +
                   "; not shown");
  }
  return false;
}

}  // namespace game
