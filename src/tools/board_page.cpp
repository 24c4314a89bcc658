/*
 * Renders a page of titled tables as plain text, ANSI, JSON or HTML, and writes the bytes to a
 * stream or a file. Text and ANSI share the column layout, which is worked out on CP437 bytes, one
 * per character. JSON and HTML convert each text to UTF-8 and leave the layout to the reader.
 * Titles and text cells have their control codes replaced in all four forms.
 */
#include "tools/board_page.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "game/bulletin.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/text.h"

namespace tools {

namespace {

/// A text as callers may see it: control codes as "?".
std::string Shown(const std::string& cp437) { return game::ShownName(cp437); }

// The replacement works on CP437 bytes, so it has to come before the conversion.
std::string Utf8(const std::string& cp437) { return pc::Cp437ToDisplay(Shown(cp437), true); }

/// The width of each column: the longest of its heading and cells.
std::vector<size_t> Widths(const PageTable& t) {
  // Starts from the headings, so a table without rows still gets widths. Cells beyond the last
  // column are ignored: heading "Name" with cells "Al" and "Roberta" gives 7.
  std::vector<size_t> widths;
  for (const PageColumn& c : t.columns) widths.push_back(c.heading.size());
  for (const auto& row : t.rows)
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  return widths;
}

std::string Cell(const std::string& text, size_t width, bool number) {
  // The comparison comes first because the sizes are unsigned and a negative difference would wrap
  // to a huge padding. Text that is too long is kept whole. A number "42" in width 5 gets three
  // spaces before it, a word gets them after.
  std::string padding(width > text.size() ? width - text.size() : 0, ' ');
  return number ? padding + text : text + padding;
}

/// A table's lines in CP437, columns two spaces apart.
std::vector<std::string> TableLines(const PageTable& t) {
  std::vector<size_t> widths = Widths(t);
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    // Runs over the columns, not the cells, so a short row is filled up with blanks and later
    // columns stay aligned.
    for (size_t i = 0; i < t.columns.size(); ++i)
      text += (i ? "  " : "") + Cell(i < cells.size() ? Shown(cells[i]) : "", widths[i], t.columns[i].number);
    // Drops the padding after the last text column.
    return std::string(pc::TrimmedRight(text));
  };
  std::vector<std::string> headings;
  for (const PageColumn& c : t.columns) headings.push_back(c.heading);
  std::vector<std::string> lines = {line(headings)};
  for (const auto& row : t.rows) lines.push_back(line(row));
  return lines;
}

std::string Text(const Page& page, bool utf8) {
  std::string out = pc::Cp437ToDisplay(Shown(page.title), utf8) + "\n";
  if (!page.subtitle.empty()) out += pc::Cp437ToDisplay(Shown(page.subtitle), utf8) + "\n";
  for (const PageTable& t : page.tables) {
    out += "\n" + pc::Cp437ToDisplay(Shown(t.title), utf8) + "\n";
    if (t.rows.empty()) {
      out += "  " + t.empty + "\n";
      continue;
    }
    // Converted only after padding: a character may take several bytes in UTF-8, and widths
    // counted on those would misalign the columns.
    for (const std::string& l : TableLines(t)) out += "  " + pc::Cp437ToDisplay(l, utf8) + "\n";
  }
  return out;
}

/// ANSI colour: SGR with bold for the bright half.
std::string Colour(int colour) {
  // PC colours count blue as 1 and red as 4, ANSI the other way round, so the table swaps those
  // two bits. Colour 14 is bright, and 14 & 7 = 6 maps to 3, giving "1;33", bold yellow. The "0;"
  // of the dark half switches off bold left by an earlier colour.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return "\x1b[" + std::string(colour >= 8 ? "1;" : "0;") + std::to_string(30 + kAnsi[colour & 7]) + "m";
}

std::string Ansi(const Page& page) {
  // Resets the attributes, clears the screen and homes the cursor before the title. The texts stay
  // in CP437 here.
  std::string out = "\x1b[0m\x1b[2J\x1b[H" + Colour(14) + Shown(page.title) + "\r\n";
  if (!page.subtitle.empty()) out += Colour(7) + Shown(page.subtitle) + "\r\n";
  for (const PageTable& t : page.tables) {
    out += "\r\n" + Colour(11) + Shown(t.title) + "\r\n";
    if (t.rows.empty()) {
      out += Colour(7) + "  " + t.empty + "\r\n";
      continue;
    }
    std::vector<std::string> lines = TableLines(t);
    for (size_t i = 0; i < lines.size(); ++i) out += Colour(i == 0 ? 10 : i == 1 ? 15 : 7) + "  " + lines[i] + "\r\n";
  }
  return out + "\x1b[0m";
}

// Accepts digits alone, so a sign or a point makes it text. At most 15 digits fit a long long
// without overflow, and also stay exact in readers that keep numbers as doubles.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() < 16 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// A cell as JSON: a number where it is one, else its text in UTF-8.
nlohmann::ordered_json JsonValue(const std::string& cp437, bool number) {
  // The caller must have checked the text with IsNumber, since stoll throws where it finds no
  // digits. Leading zeros are lost: "007" becomes 7.
  if (number) return std::stoll(cp437);
  return Utf8(cp437);
}

std::string Json(const Page& page) {
  // The ordered variant keeps keys in the order they are added, so title and facts come before the
  // tables.
  nlohmann::ordered_json doc;
  doc["title"] = Utf8(page.title);
  if (!page.subtitle.empty()) doc["subtitle"] = Utf8(page.subtitle);
  // Facts have no column type, so their content alone decides whether they become numbers.
  for (const auto& [name, value] : page.facts) doc[name] = JsonValue(value, IsNumber(value));
  for (const PageTable& t : page.tables) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& row : t.rows) {
      nlohmann::ordered_json item = nlohmann::ordered_json::object();
      for (size_t i = 0; i < t.columns.size() && i < row.size(); ++i) {
        // Both conditions are needed: a player called "1234" in a text column stays a string, and
        // a non-numeric cell in a number column does not reach stoll.
        item[t.columns[i].key] = JsonValue(row[i], t.columns[i].number && IsNumber(row[i]));
      }
      rows.push_back(std::move(item));
    }
    // The key must be unique on the page, as a later table with the same one replaces the earlier.
    doc[t.key.empty() ? "rows" : t.key] = {{"title", Utf8(t.title)}, {"rows", std::move(rows)}};
  }
  return doc.dump(2) + "\n";
}

std::string HtmlEscaped(const std::string& utf8) {
  std::string out;
  // Working byte by byte is fine for UTF-8, whose multi-byte characters contain no ASCII values. A
  // single pass also keeps the & of an entity just written from being escaped again.
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Html(const Page& page) {
  // Converts first and escapes last, so the escaping sees the final characters.
  auto h = [](const std::string& cp437) { return HtmlEscaped(Utf8(cp437)); };
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      h(page.title) +
      "</title>\n<style>\n"
      "body{margin:0;padding:1rem;background:#0b0c10;color:#e8e8e8;"
      "font:16px/1.4 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif}\n"
      "main{max-width:44rem;margin:0 auto}\nh1{font-size:1.5rem;margin:0 0 .25rem;color:#ffd75f}\n"
      "p.sub{margin:0 0 1.25rem;color:#a8b0b8}\nh2{font-size:1.15rem;margin:1.5rem 0 .5rem;color:#5fd7ff}\n"
      ".wrap{overflow-x:auto}\ntable{border-collapse:collapse;width:100%}\n"
      "th,td{padding:.4rem .5rem;text-align:left;border-bottom:1px solid #2a2f36;white-space:nowrap}\n"
      "th{color:#87d787;font-weight:600}\ntd.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
      "tr:nth-child(even) td{background:#14171c}\np.none{color:#a8b0b8}\n"
      "@media (max-width:30rem){body{padding:.5rem;font-size:15px}th,td{padding:.35rem .3rem}}\n"
      "</style>\n</head>\n<body>\n<main>\n<h1>" +
      h(page.title) + "</h1>\n";
  if (!page.subtitle.empty()) out += "<p class=\"sub\">" + h(page.subtitle) + "</p>\n";
  for (const PageTable& t : page.tables) {
    out += "<section>\n<h2>" + h(t.title) + "</h2>\n";
    if (t.rows.empty()) {
      // Closes the section here because continue skips the closing tags below.
      out += "<p class=\"none\">" + h(t.empty) + "</p>\n</section>\n";
      continue;
    }
    out += "<div class=\"wrap\"><table>\n<thead><tr>";
    for (const PageColumn& c : t.columns)
      out += std::string(c.number ? "<th class=\"n\">" : "<th>") + h(c.heading) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const auto& row : t.rows) {
      out += "<tr>";
      // A missing cell still gets an empty td, so each row has as many as there are headings.
      for (size_t i = 0; i < t.columns.size(); ++i)
        out += std::string(t.columns[i].number ? "<td class=\"n\">" : "<td>") + (i < row.size() ? h(row[i]) : "") +
               "</td>";
      out += "</tr>\n";
    }
    out += "</tbody>\n</table></div>\n</section>\n";
  }
  return out + "</main>\n</body>\n</html>\n";
}

}  // namespace

// When several are set, ANSI wins over JSON and JSON over HTML.
PageForm FormOf(bool ansi, bool json, bool html) {
  return ansi ? PageForm::kAnsi : json ? PageForm::kJson : html ? PageForm::kHtml : PageForm::kText;
}

// The utf8 choice affects the text form alone.
std::string RenderPage(const Page& page, PageForm form, bool utf8) {
  switch (form) {
    case PageForm::kAnsi: return Ansi(page);
    case PageForm::kJson: return Json(page);
    case PageForm::kHtml: return Html(page);
    case PageForm::kText: break;
  }
  return Text(page, utf8);
}

int WritePage(const std::string& bytes, const std::string& output, std::ostream& out, std::ostream& err) {
  if (output.empty()) {
    out << bytes;
    // Flushing brings out write errors that buffering would hide until after the exit code is
    // chosen.
    return out.flush() ? 0 : 1;
  }
  // Gives back an error code rather than throwing; it is turned into a message, and the function's
  // result of 0 or 1 can serve as an exit code.
  int written = pc::DosFiles(".").ReplaceFile(output, bytes);
  if (written == pc::doserr::kNone) return 0;
  err << "lorvo-sysop: could not write " << output << ": " << pc::WriteFailureText(written) << "\n";
  return 1;
}

}  // namespace tools
