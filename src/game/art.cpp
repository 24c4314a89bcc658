// The game's pictures, drawn here in stand-in characters that read easily and
// turned into code page 437 when they are asked for.

#include "game/art.h"

#include <string_view>

namespace game {

namespace {

/// Stand-ins: % medium shade, # full block, _ lower half block, ^ upper half block.
std::string Blocks(std::string_view drawing) {
  std::string out(drawing);
  for (char& c : out) {
    switch (c) {
      case '%': c = '\xB1'; break;
      case '#': c = '\xDB'; break;
      case '_': c = '\xDC'; break;
      case '^': c = '\xDF'; break;
      default: break;
    }
  }
  return out;
}

/// Stand-ins: r top left, 7 top right, L bottom left, J bottom right, - and |.
std::string Boxes(std::string_view drawing) {
  std::string out(drawing);
  for (char& c : out) {
    switch (c) {
      case 'r': c = '\xDA'; break;
      case '7': c = '\xBF'; break;
      case 'L': c = '\xC0'; break;
      case 'J': c = '\xD9'; break;
      case '-': c = '\xC4'; break;
      case '|': c = '\xB3'; break;
      default: break;
    }
  }
  return out;
}

constexpr std::string_view kLogo[] = {
    "      %%_     %%%%%%_ %%%%%%_  %%_ %%_ %%%%%%_",
    "      %%#     %%#^%%# %%#^^%%_ %%# %%# %%#^%%#",
    "      %%#     %%# %%# %%%%%%#^ %%# %%# %%# %%#",
    "      %%#     %%# %%# %%#^%%#   %%%%#^ %%# %%#",
    "      %%%%%%_ %%%%%%# %%#  %%_   %%#^  %%%%%%#",
    "       ^^^^^^  ^^^^^^  ^^   ^^    ^^    ^^^^^^",
    "                          %%%%%%_ %%%%%%_  %%%%%%_ %%_ %%_ %%%%%%_  %%%%%_ ",
    "                           ^%%#^^ %%#^^%%_  ^%%#^^ %%# %%#  ^%%#^^ %%#^^%%_",
    "                            %%#   %%%%%%#^   %%#   %%# %%#   %%#   %%%%%%%#",
    "                            %%#   %%#^%%#    %%#    %%%%#^   %%#   %%#^^%%#",
    "                            %%#   %%#  %%_ %%%%%%_   %%#^  %%%%%%_ %%#  %%#",
    "                             ^^    ^^   ^^  ^^^^^^    ^^    ^^^^^^  ^^   ^^",
};

constexpr std::string_view kWinBanner[] = {
    " r-7   r-7 r---7 r----7r-7 r-7",
    " | |   | | L7 rJ | r7 || | | |",
    " | |r-7| |  | |  | || || | | |",
    " | LJ LJ | rJ L7 | || LJ | r-7",
    " L-------J L---J L-JL----J L-J",
};

}  // namespace

std::vector<std::string> TitleLogo() {
  std::vector<std::string> lines;
  for (std::string_view line : kLogo) lines.push_back(Blocks(line));
  return lines;
}

std::vector<std::string> WinBanner() {
  std::vector<std::string> lines;
  for (std::string_view line : kWinBanner) lines.push_back(Boxes(line));
  return lines;
}

}  // namespace game
