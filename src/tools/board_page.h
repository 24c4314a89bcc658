#pragma once
// A board of scores (the winners bulletin, the daily boards, a league's
// standings) as the sysop publishes it: text for his terminal, an ANSI
// bulletin file a BBS shows from a menu, JSON, and a static HTML page (UTF-8,
// no script, readable on a phone) for the board's web folder.
//
// Names and other texts are the door's CP437 bytes. Each form makes them
// harmless its own way: control codes become "?" as the door shows names to
// callers, the HTML escapes & < > " ', the JSON writer escapes what JSON must,
// and the ANSI file keeps only the colour sequences it writes itself.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

/// A column of a table: its heading, its JSON name, and whether it holds numbers.
struct PageColumn {
  std::string heading;
  std::string key;
  bool number = false;
};

/// One table of a page.
struct PageTable {
  std::string title;  ///< CP437
  std::vector<PageColumn> columns;
  std::vector<std::vector<std::string>> rows;  ///< CP437 cells; a number column's cells are digits
  std::string empty = "Nobody yet.";           ///< shown when there are no rows
  std::string key;                             ///< its JSON name
};

/// A whole page.
struct Page {
  std::string title;     ///< CP437
  std::string subtitle;  ///< CP437
  std::vector<PageTable> tables;
  /// Facts for the JSON beside the tables (name and CP437 value).
  std::vector<std::pair<std::string, std::string>> facts;
};

/// The forms a page comes in.
enum class PageForm { kText, kAnsi, kJson, kHtml };

/// The form a command's options name (--ansi, --json, --html), or text.
PageForm FormOf(bool ansi, bool json, bool html);

/// The page in that form; text for a terminal in UTF-8 when `utf8`, else ASCII look-alikes.
std::string RenderPage(const Page& page, PageForm form, bool utf8 = true);

/// Writes a rendered page to the --output file (replaced whole, atomically,
/// so a web server never serves half of it) or, without one, to `out`.
int WritePage(const std::string& bytes, const std::string& output, std::ostream& out, std::ostream& err);

}  // namespace tools
