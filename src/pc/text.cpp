#include "pc/text.h"

namespace pc {

std::string_view TrimmedRight(std::string_view text, std::string_view blanks) {
  size_t end = text.find_last_not_of(blanks);
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string_view TrimmedLeft(std::string_view text, std::string_view blanks) {
  size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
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
