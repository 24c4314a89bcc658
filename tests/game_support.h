#pragma once
// Helpers for the game's tests: small question files, a local caller set up
// without a drop file, and ways to look at what the screen showed.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "door/door.h"
#include "harness.h"
#include "pc/clock.h"
#include "pc/random.h"
#include "pc/screen.h"

namespace game_test {

/// One question record: "Question n?", choices "A n".."D n", "Answer n", the key.
inline std::string QuestionRecordText(int number, const std::string& key = "2") {
  std::string n = std::to_string(number);
  return testing_support::CrLf({n, "Question " + n + "?", "1) A " + n + "    2) B " + n,
                                "3) C " + n + "    4) D " + n, "Answer " + n, key});
}

/// Questions first..last, each with key 2, then record 200 when asked.
inline std::string QuestionFileText(int first, int last, bool with_cycle_end = true) {
  std::string text;
  for (int n = first; n <= last; ++n) text += QuestionRecordText(n);
  if (with_cycle_end) text += QuestionRecordText(200, "1");
  return text;
}

/// Sets up a local caller as a drop file would, for tests that run parts of
/// the game without starting the door.
inline void LocalCaller(door::Door& d, const std::string& name = "JOHN SMITH", float minutes = 60) {
  door::DoorContext& ctx = d.ctx();
  ctx.ConnectSpeed = 1;
  ctx.CallerName = name;
  ctx.BbsName = "TEST BBS";
  ctx.SysopName = "SAM SYSOP";
  ctx.GraphicsMode = 1;
  ctx.DoorTitle = "Lorvo Trivia";
  ctx.DoorVersion = "1.4b";
  float now = std::floor(static_cast<float>(d.machine().clock().SecondsSinceMidnight()) / 60.0f);
  ctx.LogoffMinute = std::fmod(now + minutes, 1440.0f);
}

/// The caller's part of a visit: start playing, quit at the first question, leave at the closing.
inline void QuitAtOnce(testing_support::TestBbs& bbs) {
  bbs.When("Press Enter To Start Playing", "\r");
  bbs.When("This Is Question Number", "5\r");
  bbs.When("Press Enter To Exit Lorvo Trivia!", "\r");
}

/// The first row whose text holds `text`, or 0.
inline int RowOf(const pc::Screen& screen, const std::string& text) {
  for (int row = 1; row <= pc::Screen::kRows; ++row)
    if (screen.RowText(row).find(text) != std::string::npos) return row;
  return 0;
}

/// The column at which `text` starts in the row, or 0.
inline int ColumnOf(const pc::Screen& screen, int row, const std::string& text) {
  size_t at = screen.RowText(row).find(text);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

/// The column a centred text starts in: (80 - length) / 2, rounded down, at least 1.
inline int CentredColumn(const std::string& text) {
  int column = (80 - static_cast<int>(text.size())) / 2;
  return column < 1 ? 1 : column;
}

/// What RandomBetween(lo, hi) gives at a clock tick.
inline int DrawAt(uint32_t tick, int lo, int hi) {
  pc::Random random;
  random.Seed(pc::TickSeconds(tick));
  return static_cast<int>(std::floor(random.Next() * (hi - lo))) + lo;
}

/// The first tick at or after `from` at which RandomBetween(lo, hi) gives `wanted`.
inline uint32_t TickDrawing(int wanted, int lo, int hi, uint32_t from) {
  for (uint32_t tick = from;; ++tick)
    if (DrawAt(tick, lo, hi) == wanted) return tick;
}

/// The screens as they stood each time the door waited or, with a caller
/// watched, sent him a byte, each with the clock tick then. A text is seen
/// unless the screen is cleared before the door next waits or sends; with a
/// caller on the line every screen that went to him is seen.
struct ScreenLog {
  struct Shot {
    pc::Screen screen;
    uint32_t tick;
  };
  /// One stay of a text on the screen: the shots from the first that shows
  /// it to the last before it is gone.
  struct Showing {
    const Shot* first;
    const Shot* last;
  };
  std::vector<Shot> shots;

  void Attach(testing_support::TestBbs& bbs) {
    bbs.Watch([this, &bbs] { Take(bbs); });
  }
  /// Also a shot at each byte the caller receives.
  void WatchCaller(testing_support::TestBbs& bbs, host::LinePeer& caller) {
    caller.on_byte = [this, &bbs](uint8_t) { Take(bbs); };
  }
  void Take(testing_support::TestBbs& bbs) {
    if (!shots.empty() && shots.back().screen.version() == bbs.screen().version()) return;
    shots.push_back({bbs.screen(), bbs.clock.TickOfDay()});
  }
  /// Each stay of the text on the screen, in order.
  std::vector<Showing> Showings(const std::string& text) const {
    std::vector<Showing> out;
    bool showing = false;
    for (const Shot& shot : shots) {
      bool shown = shot.screen.Contains(text);
      if (shown && !showing) out.push_back({&shot, &shot});
      if (shown) out.back().last = &shot;
      showing = shown;
    }
    return out;
  }
  /// The first shot showing the text, or nullptr.
  const Shot* Find(const std::string& text) const {
    for (const Shot& shot : shots)
      if (shot.screen.Contains(text)) return &shot;
    return nullptr;
  }
  /// The last shot showing the text (the screen at its fullest), or nullptr.
  const Shot* FindLast(const std::string& text) const {
    for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot)
      if (shot->screen.Contains(text)) return &*shot;
    return nullptr;
  }
  bool Saw(const std::string& text) const { return Find(text) != nullptr; }
};

/// Expects a row to hold exactly `text` centred, its first character in `colour`.
inline void ExpectCentred(const pc::Screen& screen, int row, const std::string& text, int colour) {
  int column = CentredColumn(text);
  EXPECT_EQ(screen.RowTrimmed(row), std::string(static_cast<size_t>(column - 1), ' ') + text) << "row " << row;
  EXPECT_EQ(screen.At(row, column).fg, colour) << "row " << row << ": " << text;
}

}  // namespace game_test
