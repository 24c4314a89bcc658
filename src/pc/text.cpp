#include "pc/text.h"

namespace pc {

namespace {
// Compared by hand: the library's search looks each character up in the set
// with a call, which the sysop's tool, trimming millions of lines, feels.
bool IsBlank(char c, std::string_view blanks) {
  for (char b : blanks)
    if (c == b) return true;
  return false;
}
}  // namespace

std::string_view TrimmedRight(std::string_view text, std::string_view blanks) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1], blanks)) --end;
  return text.substr(0, end);
}

std::string_view TrimmedLeft(std::string_view text, std::string_view blanks) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first], blanks)) ++first;
  return text.substr(first);
}

std::string_view Trimmed(std::string_view text, std::string_view blanks) {
  return TrimmedLeft(TrimmedRight(text, blanks), blanks);
}

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string text) {
  for (char& c : text) c = UpperCase(c);
  return text;
}

std::string Fit(std::string_view text, size_t width) {
  // After the cut, resize can only add spaces, never remove characters.
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string ShownName(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

}  // namespace pc
