/*
 * Gathers the callers' texts of three layers into one list, writes them out as a starting
 * LORVO.LNG and checks such a file against them. StartingTextFile turns the rows' CP437 texts into
 * UTF-8 lines of key and text, with wrapped comments above. CheckTextFile goes the other way:
 * door::ParseTextFile splits the bytes into entries and faults, and the entries are then matched
 * to rows by key. Both take the rows as a parameter, and neither changes them.
 */
#include "tools/caller_texts.h"

#include <algorithm>
#include <map>

#include "daily/daily_texts.h"
#include "door/door_texts.h"
#include "game/game_texts.h"
#include "pc/cp437.h"

namespace tools {

namespace {

constexpr size_t kCommentWidth = 78;

constexpr const char* kHeader =
    "# Lorvo Trivia's texts, as the door shows them to callers. Keep this file\n"
    "# as LORVO.LNG in the door's folder, in UTF-8, and change the texts you\n"
    "# want in your own words, each line as  key = text. A key you leave out,\n"
    "# or a text that cannot stand (a marker it does not take, too wide, empty),\n"
    "# is shown as built in, and the sysop's log says so; lorvo-sysop check\n"
    "# names what is wrong. A marker such as @NAME@ is filled in as the text is\n"
    "# shown. Spaces around a text do not count: put it in double quotes to keep\n"
    "# them.\n";

/// The words of a text, wrapped at the comment's width, each line "# ...".
std::string Comment(std::string_view text) {
  // A line of just "#" counts as empty, which is what the size tests below rely on.
  std::string out, line = "#";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    // The 1 is the blank before the word: a line of 70 bytes takes a word of 7 (78 in all), while
    // one of 8 starts a new line. A word too long for any line is not split; it stands alone and
    // runs over.
    if (line.size() > 1 && line.size() + 1 + word.size() > kCommentWidth) {
      out += line + "\n";
      line = "#";
    }
    line += " " + std::string(word);
    pos = end + 1;
  }
  return out + line + "\n";
}

/// The text as the file writes it: UTF-8, in quotes when spaces stand at an end.
std::string Written(std::string_view cp437) {
  std::string text = pc::Cp437ToDisplay(cp437, true);
  // The parser drops blanks around an unquoted text, so without quotes a centred heading would
  // lose its indent.
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return "\"" + text + "\"";
  return text;
}

}  // namespace

std::vector<const door::TextRow*> AllTextRows() {
  std::vector<const door::TextRow*> rows;
  for (std::span<const door::TextRow* const> layer : {std::span<const door::TextRow* const>(door::kDoorTexts),
                                                      std::span<const door::TextRow* const>(game::kGameTexts),
                                                      std::span<const door::TextRow* const>(daily::kDailyTexts)})
    rows.insert(rows.end(), layer.begin(), layer.end());
  return rows;
}

std::string StartingTextFile(std::span<const door::TextRow* const> rows) {
  std::string out = kHeader;
  for (const door::TextRow* row : rows) {
    out += "\n" + Comment(row->context);
    // A most_columns of 0 means the row has no width to tell.
    if (row->most_columns) out += "# At most " + std::to_string(row->most_columns) + " columns.\n";
    const std::string text = Written(row->text);
    out += std::string(row->key) + " =" + (text.empty() ? "" : " " + text) + "\n";
  }
  return out;
}

// `given` is written without a check, so it must point to a size_t.
std::vector<Fault> CheckTextFile(std::string_view bytes, std::span<const door::TextRow* const> rows, size_t* given) {
  door::TextFile file = door::ParseTextFile(bytes);
  std::vector<Fault> faults;
  for (const door::TextFile::LineFault& fault : file.faults) faults.push_back({fault.line, fault.text});
  // The keys are views into the rows' own, so the rows must outlive the map. Of two rows with one
  // key the first is kept.
  std::map<std::string_view, const door::TextRow*> by_key;
  for (const door::TextRow* row : rows) by_key.emplace(row->key, row);
  *given = 0;
  for (const auto& entry : file.entries) {
    const std::string& key = entry.first;
    const door::TextFile::Entry& text = entry.second;
    auto row = by_key.find(key);
    if (row == by_key.end()) {
      faults.push_back({text.line, key + ": no text has this key (lorvo-sysop texts lists them)"});
      continue;
    }
    // A fault the parser found in the entry goes first; the row's rules are tried only on a text
    // that parsed.
    std::string fault = text.fault.empty() ? door::TextFault(*row->second, text.text) : text.fault;
    if (fault.empty())
      ++*given;
    else
      faults.push_back({text.line, key + ": " + fault + "; the door shows the built-in text"});
  }
  // Parser faults were added before those of the entries, so they are sorted into file order; a
  // stable sort keeps faults of one line in the order found.
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
  return faults;
}

}  // namespace tools
