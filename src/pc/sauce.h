#pragma once
// SAUCE, the record that art editors append to a file to describe it: the
// 128 bytes at its end that begin "SAUCE", after an optional comment block
// ("COMNT" and 64 bytes a line) and the Ctrl-Z that ends the text for DOS.
// What a caller is shown is the text before all of them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

/// What a SAUCE record says that matters to a screen.
struct Sauce {
  uint8_t data_type = 0;     ///< 1: character art
  uint8_t file_type = 0;     ///< for character art: 0 ASCII, 1 ANSI
  uint16_t columns = 0;      ///< the width the art was drawn for (0: not said)
  uint16_t lines = 0;        ///< its height (0: not said)
  bool ice_colours = false;  ///< blink stands for a bright background
  size_t comment_lines = 0;  ///< the comment block's lines, when it holds them
};

/// A file of art split into its text and its SAUCE record.
struct ArtFile {
  /// The text: up to the first Ctrl-Z, and never into the record or its comments.
  std::string_view text;
  std::optional<Sauce> sauce;
};

/// The SAUCE record's length, and the comment block's per line.
inline constexpr size_t kSauceLength = 128;
inline constexpr size_t kSauceCommentLength = 64;

ArtFile SplitSauce(std::string_view bytes);

}  // namespace pc
