#pragma once
// The game's pictures in code-page-437 block and box characters: the title
// logo and the banner shown for a right answer.

#include <string>
#include <vector>

namespace game {

/// The title logo: six lines of 46 characters spelling LORVO, then six of 75
/// spelling TRIVIA under and to the right of it. The faces of the letters are
/// medium shade, their shadow on the right and below full and half blocks.
std::vector<std::string> TitleLogo();

/// The five lines of the WIN! banner, each 30 characters with one leading
/// space, in single-line box characters.
std::vector<std::string> WinBanner();

}  // namespace game
