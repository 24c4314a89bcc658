/*
 * Splits the text of a drop file into values, taking each value's terminator too, so that repeated
 * calls walk the text from start to end.
 */
#include "door/drop_text.h"

namespace door {

namespace {

/// Takes the comma or the line end that ends an item.
void TakeItemEnd(pc::TextReader& in) {
  if (in.Peek() == ',')
    in.Get();
  else
    in.SkipLineEnd();
}

}  // namespace

bool ReadItem(pc::TextReader& in, bool number, std::string& item) {
  item.clear();
  for (;;) {
    // A comma is not skipped here, so in "A,,B" the second call returns true with an empty item,
    // while an empty line yields no item.
    if (in.Peek() == ' ')
      in.Get();
    else if (in.AtLineEnd())
      in.SkipLineEnd();
    else
      break;
  }
  if (in.AtEnd()) return false;

  if (in.Peek() == '"') {
    in.Get();
    while (!in.AtEnd() && in.Peek() != '"' && !in.AtLineEnd()) item.push_back(static_cast<char>(in.Get()));
    // An unclosed quote stops at its line end, so there may be no quote to take.
    if (in.Peek() == '"') in.Get();
    while (in.Peek() == ' ') in.Get();
    TakeItemEnd(in);
    return true;
  }

  if (number) {
    while (!in.AtEnd() && in.Peek() != ' ' && in.Peek() != ',' && !in.AtLineEnd())
      item.push_back(static_cast<char>(in.Get()));
    while (in.Peek() == ' ') in.Get();
  } else {
    while (!in.AtEnd() && in.Peek() != ',' && !in.AtLineEnd()) item.push_back(static_cast<char>(in.Get()));
    item.resize(pc::TrimmedRight(item).size());
  }
  TakeItemEnd(in);
  return true;
}

std::string CharAt(std::string_view text, size_t position) {
  return position < text.size() ? std::string(1, text[position]) : std::string{};
}

}  // namespace door
