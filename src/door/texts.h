#pragma once
// The caller's texts, one row each: the key a sysop's LORVO.LNG gives it by,
// the built-in text, where the caller meets it, the markers it takes and how
// it must fit. Each layer keeps its own rows (the door's in door_texts.h, the
// game's in game/game_texts.h) and registers them with the door's
// CallerTexts, which takes the sysop's words from LORVO.LNG once the door has
// started; a text the file does not give, or gives in a form that cannot
// stand, is the built-in one, and the sysop hears why.
//
// LORVO.LNG is UTF-8, one `key = text` a line; a line whose first character
// is `#` is a comment. Spaces around the key and the text do not count; a
// text in double quotes keeps the spaces inside them. A marker such as
// `@NAME@` stands for what the door fills in when it shows the text.

#include <cstddef>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace door {

/// One of the caller's texts.
struct TextRow {
  /// The key LORVO.LNG gives it by ("title.presents").
  const char* key;
  /// The built-in text, code page 437, with no space at its end, nor at
  /// its start but where the spaces are part of its look (a line of a box):
  /// the door adds what a layout needs.
  const char* text;
  /// Where the caller meets it and what its markers stand for: the comment
  /// above it in the starting file.
  const char* context;
  /// The markers it takes, blank-separated ("@NAME@ @BBS@"); "" for none.
  const char* markers = "";
  /// The most columns it may take where it stands (a field of the status
  /// line, a line of a box); 0 for any.
  size_t most_columns = 0;
  /// An empty text is a blank line here, not a fault.
  bool may_be_empty = false;
  /// The widest a marker's value is, for the width check (a number of two digits: 2).
  size_t marker_columns = 0;
};

/// What stands for a marker in one showing of a text.
struct Marker {
  std::string_view name;   ///< "@NAME@"
  std::string_view value;  ///< code page 437
};

/// The text with each marker replaced by its value, in one pass: a value
/// that holds a marker's name (a caller called "@BBS@") stays as it is.
std::string FillMarkers(std::string_view text, std::initializer_list<Marker> markers);

/// The name of the sysop's file of texts in the door's folder, and the
/// extension that makes a file one of texts for the tool's check.
inline constexpr const char* kTextFileName = "LORVO.LNG";
inline constexpr const char* kTextExtension = ".LNG";
/// The largest file of texts the door reads.
inline constexpr size_t kTextFileLimit = 256 * 1024;

/// A LORVO.LNG as read: each key's text in code page 437 and its line, and
/// the faults of lines that give no text.
struct TextFile {
  struct Entry {
    std::string text;   ///< code page 437; empty when `fault` is set
    std::string fault;  ///< why the line's text cannot be had (not UTF-8, no form in CP437)
    size_t line = 0;
  };
  /// By key; a key given twice keeps its first line.
  std::map<std::string, Entry, std::less<>> entries;
  /// "line 7: no key = text", each with its line.
  struct LineFault {
    size_t line;
    std::string text;
  };
  std::vector<LineFault> faults;
};

/// Reads the lines of a LORVO.LNG; shows nothing.
TextFile ParseTextFile(std::string_view bytes);

/// Why `text` (code page 437) cannot stand for the row, or empty when it can:
/// empty where a text is needed, a marker the row does not take, too wide.
std::string TextFault(const TextRow& row, std::string_view text);

/// The caller's texts as this call shows them: the rows every layer gave,
/// each the sysop's text when LORVO.LNG gives one that can stand, else the
/// built-in one.
class CallerTexts {
 public:
  /// Adds a layer's rows; those the file read already gives are checked at once.
  void AddRows(std::span<const TextRow* const> rows);
  /// Takes the sysop's texts from the file's bytes. The notes say what of it
  /// could not be used.
  void Load(std::string_view file_bytes);
  /// The text the caller is shown for the row, its markers unfilled.
  std::string_view Get(const TextRow& row) const;
  /// The text with its markers filled.
  std::string Fill(const TextRow& row, std::initializer_list<Marker> markers) const {
    return FillMarkers(Get(row), markers);
  }
  /// For the sysop: the file's lines that gave nothing, and the texts it did
  /// not give, each "LORVO.LNG:7: ...".
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  void Choose(std::span<const TextRow* const> rows);

  std::vector<const TextRow*> rows_;
  bool loaded_ = false;
  TextFile file_;
  /// The sysop's texts that can stand, by key.
  std::map<std::string, std::string, std::less<>> chosen_;
  std::vector<std::string> notes_;
};

}  // namespace door
