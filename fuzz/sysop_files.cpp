// A sysop's own files over arbitrary bytes: LORVO.LNG read as the door reads
// it (every text the door takes stands by its row's rules) and as the tool
// checks it; a screen split from its SAUCE record, drawn on the PC screen,
// stripped of its sequences and checked; the screen-reader line over it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/terminal/plain_lines.h"
#include "door/texts.h"
#include "pc/ansi_screen.h"
#include "pc/sauce.h"
#include "pc/screen.h"
#include "tools/caller_texts.h"
#include "tools/screen_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const auto rows = tools::AllTextRows();
  door::CallerTexts texts;
  texts.AddRows(rows);
  texts.Load(bytes);
  for (const door::TextRow* row : rows)
    if (!door::TextFault(*row, texts.Get(*row)).empty()) std::abort();
  size_t given = 0;
  tools::CheckTextFile(bytes, rows, &given);
  if (given > rows.size()) std::abort();

  const pc::ArtFile art = pc::SplitSauce(bytes);
  if (art.text.size() > bytes.size()) std::abort();
  pc::Screen screen;
  screen.SetScrollBand(1, 23);
  pc::AnsiScreen(screen).Write(art.text);
  if (screen.Row() < 1 || screen.Row() > 23 || screen.Column() < 1 || screen.Column() > pc::Screen::kColumns)
    std::abort();
  const std::string plain = pc::WithoutSequences(art.text);
  if (plain.find('\x1B') != std::string::npos) std::abort();
  tools::CheckScreenFile(bytes, false);
  tools::CheckScreenFile(bytes, true);

  door::PlainLines line;
  const std::string said = line.Filter(bytes);
  for (char c : said)
    if (c == '\x1B' || door::IsDrawingCharacter(static_cast<unsigned char>(c))) std::abort();
  if (said.find("\r\n\r\n\r\n") != std::string::npos) std::abort();
  return 0;
}
