/*
 * Takes the caller's texts from the sysop's file, checks them against the rows and falls back on
 * the built-in ones. Load parses the bytes into entries and faults, then Choose looks up each row,
 * tests its text with TextFault and keeps it or writes a note. AddRows works before or after Load:
 * earlier rows wait for it, later ones are checked as they come. Get reads the result, and
 * FillMarkers puts the values in.
 */
#include "door/texts.h"

#include "pc/text.h"
#include "pc/text_reader.h"
#include "pc/utf8_text.h"

namespace door {

namespace {

/// Spaces and tabs around a key or a text do not count.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
/// The texts a note about missing ones names before it only counts the rest.
constexpr size_t kMissingNamed = 3;

/// The marker that starts at `pos` ("@NAME@": '@', capitals, '@'), or empty.
std::string_view MarkerAt(std::string_view text, size_t pos) {
  if (text[pos] != '@') return {};
  size_t end = pos + 1;
  while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z') ++end;
  // `@@`, a lone `@` and `@name@` are plain text.
  if (end == pos + 1 || end == text.size() || text[end] != '@') return {};
  return text.substr(pos, end - pos + 1);
}

/// True when the blank-separated list holds the word.
bool ListHolds(std::string_view list, std::string_view word) {
  for (size_t at = list.find(word); at != std::string_view::npos; at = list.find(word, at + 1)) {
    size_t end = at + word.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

/// A text's value: what stands after the `=`, the quotes of a quoted one taken off.
std::string_view ValueOf(std::string_view after_equals) {
  // Blanks go before the quotes do, so those inside the quotes stay. The size check keeps a lone
  // quote from counting as both ends.
  std::string_view value = pc::Trimmed(after_equals, kBlanks);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

/// The column of `part`'s first character in `line`, which holds it.
size_t ColumnIn(std::string_view line, std::string_view part) {
  // Subtracts pointers, so `part` must be a view into `line` and not a copy.
  return pc::Utf8Columns(line.substr(0, static_cast<size_t>(part.data() - line.data()))) + 1;
}

std::string Where(size_t line) { return std::string(kTextFileName) + ":" + std::to_string(line) + ": "; }

}  // namespace

std::string FillMarkers(std::string_view text, std::initializer_list<Marker> markers) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    std::string_view marker = MarkerAt(text, pos);
    const Marker* found = nullptr;
    for (const Marker& m : markers)
      if (!marker.empty() && m.name == marker) found = &m;
    if (found) {
      out += found->value;
      pos += marker.size();
    } else {
      // Only one character is copied, so the closing `@` of an unknown marker can still open a
      // known one: with @NAME@ given, `@OTHER@NAME@` becomes `@OTHER` and the value.
      out += text[pos++];
    }
  }
  return out;
}

TextFile ParseTextFile(std::string_view bytes) {
  TextFile file;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  pc::TextReader reader(bytes);
  // Blank lines and comments count too, so the number is the line's place in the file.
  for (size_t number = 1; !reader.AtEnd(); ++number) {
    const std::string_view whole = reader.NextLine();
    std::string_view line = pc::Trimmed(whole, kBlanks);
    if (line.empty() || line.front() == '#') continue;
    // The first `=` splits the line; a text may hold more of them.
    size_t equals = line.find('=');
    std::string_view key = equals == std::string_view::npos ? "" : pc::Trimmed(line.substr(0, equals), kBlanks);
    if (key.empty()) {
      file.faults.push_back({number, "no \"key = text\" here"});
      continue;
    }
    if (auto given = file.entries.find(key); given != file.entries.end()) {
      file.faults.push_back(
          {number, std::string(key) + " is given again: line " + std::to_string(given->second.line) + " counts"});
      continue;
    }
    std::string_view value = ValueOf(line.substr(equals + 1));
    pc::Cp437Line text = pc::Utf8LineToCp437(value, ColumnIn(whole, value));
    // A text that cannot be converted still makes an entry, so Choose reports its fault and does
    // not call the key missing.
    file.entries.emplace(std::string(key), TextFile::Entry{text.fault.empty() ? text.bytes : "", text.fault, number});
  }
  return file;
}

std::string TextFault(const TextRow& row, std::string_view text) {
  if (text.empty() && !row.may_be_empty) return "it is empty";
  // Each marker takes the columns of its widest value where it is filled in.
  size_t columns = text.size();
  for (size_t pos = 0; pos < text.size(); ++pos) {
    std::string_view marker = MarkerAt(text, pos);
    if (marker.empty()) continue;
    if (!ListHolds(row.markers, marker))
      return std::string(marker) + " is none of its markers (" +
             (*row.markers ? "it takes " + std::string(row.markers) : std::string("it takes none")) + ")";
    // `@N@ von @ALL@` is 13 bytes; with values of 3 columns it comes to 13 - 3 + 3 - 5 + 3 = 11.
    columns = columns - marker.size() + row.marker_columns;
    // Stops on the closing `@`, which the loop then steps over, so it opens no second marker.
    pos += marker.size() - 1;
  }
  if (row.most_columns != 0 && columns > row.most_columns)
    return "it is " + std::to_string(columns) + " columns wide, and its place has " + std::to_string(row.most_columns);
  return {};
}

void CallerTexts::AddRows(std::span<const TextRow* const> rows) {
  rows_.insert(rows_.end(), rows.begin(), rows.end());
  // Only the new rows, or the notes on earlier ones would come twice.
  if (loaded_) Choose(rows);
}

void CallerTexts::Load(std::string_view file_bytes) {
  file_ = ParseTextFile(file_bytes);
  loaded_ = true;
  for (const TextFile::LineFault& fault : file_.faults) notes_.push_back(Where(fault.line) + fault.text);
  Choose(rows_);
}

void CallerTexts::Choose(std::span<const TextRow* const> rows) {
  std::vector<std::string_view> missing;
  for (const TextRow* row : rows) {
    auto entry = file_.entries.find(std::string_view(row->key));
    if (entry == file_.entries.end()) {
      missing.push_back(row->key);
      continue;
    }
    // The line's own fault comes first: its text is empty, and TextFault would only call it that.
    std::string fault = entry->second.fault.empty() ? TextFault(*row, entry->second.text) : entry->second.fault;
    if (fault.empty())
      chosen_[row->key] = entry->second.text;
    else
      notes_.push_back(Where(entry->second.line) + row->key + ": " + fault + "; the built-in text is shown");
  }
  if (missing.empty()) return;
  std::string named;
  // Two missing give `a and b`, three `a, b and c`, five `a, b, c and 2 more`.
  for (size_t i = 0; i < missing.size() && i < kMissingNamed; ++i)
    named += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + std::string(missing[i]);
  if (missing.size() > kMissingNamed) named += " and " + std::to_string(missing.size() - kMissingNamed) + " more";
  notes_.push_back(std::string(kTextFileName) + ": no text for " + named + "; the built-in " +
                   (missing.size() == 1 ? "one is" : "ones are") + " shown");
}

std::string_view CallerTexts::Get(const TextRow& row) const {
  auto chosen = chosen_.find(std::string_view(row.key));
  // An entry may be an empty text that its row allows, so being in the map decides, not the
  // length. The view points into the map or at the row's text.
  return chosen == chosen_.end() ? std::string_view(row.text) : std::string_view(chosen->second);
}

}  // namespace door
