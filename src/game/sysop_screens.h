#pragma once
// A sysop's own screens: TITLE, INSTRUCT and CLOSING in the door's folder,
// as ANSI art (.ANS) with plain-text twins (.ASC), shown in place of the
// game's built-in ones. An ANSI caller gets the .ANS (the .ASC when there is
// no .ANS), a plain-text caller and a screen reader the .ASC; no file he can
// take, and he gets the built-in screen, as ever.
//
// What is shown is the file's text without its SAUCE record, with @NAME@
// and @BBS@ filled in: the names as the bulletin shows them, so a name
// cannot bring a control sequence of its own.

#include <cstddef>
#include <string>
#include <string_view>

namespace door {
class Door;
}

namespace game {

/// The screens a sysop may give, by the name of their files.
inline constexpr const char* kTitleScreen = "TITLE";
inline constexpr const char* kInstructionsScreen = "INSTRUCT";
inline constexpr const char* kClosingScreen = "CLOSING";
inline constexpr const char* kArtExtension = ".ANS";
inline constexpr const char* kPlainExtension = ".ASC";
/// The largest screen file the door shows; a larger one is passed over.
inline constexpr size_t kScreenFileLimit = 64 * 1024;

/// The text a screen file shows a caller: without its SAUCE record, the
/// markers filled.
std::string ScreenText(std::string_view file_bytes, std::string_view caller_name, std::string_view bbs_name);

/// Shows the sysop's screen of that name when the door's folder holds one
/// the caller can take; false when it shows none. A file that is there but
/// cannot be shown (too large, unreadable) is told to the sysop's log.
bool ShowSysopScreen(door::Door& door, std::string_view name);

}  // namespace game
