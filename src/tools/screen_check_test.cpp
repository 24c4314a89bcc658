/*
 * Checks the screen checker by the full text and order of its faults, so a change of wording or
 * sorting shows here. Told turns faults into "line: text" strings, and Sauce builds a record to
 * hang on the end of the art. The tests go from a sound screen, through one that holds nearly
 * every fault at once, to a plain twin and a file over the size limit.
 */
#include "tools/screen_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sysop_screens.h"
#include "pc/little_endian.h"
#include "pc/sauce.h"

namespace tools {
namespace {

/// "line: text" for each fault, in order.
std::vector<std::string> Told(const std::vector<Fault>& faults) {
  std::vector<std::string> told;
  for (const Fault& fault : faults) told.push_back(std::to_string(fault.line) + ": " + fault.text);
  return told;
}

// Builds an end-of-file character and a record of fixed length, with only the fields the checker
// needs set by their offsets. The numbers are little-endian, and bit 0 of the flags asks for iCE
// colours.
std::string Sauce(uint16_t columns, uint8_t flags, uint8_t file_type = 1) {
  std::string record = "SAUCE00";
  record.resize(pc::kSauceLength, ' ');
  record[94] = 1;
  record[95] = static_cast<char>(file_type);
  pc::PutLittleEndian<uint16_t>(record, 96, columns);
  pc::PutLittleEndian<uint16_t>(record, 98, 25);
  // Must be set to zero: the record is filled with spaces, and a space here would stand for 32
  // lines of comment.
  record[104] = 0;
  record[105] = static_cast<char>(flags);
  return "\x1A" + record;
}

TEST(ScreenCheck, ASoundScreenHasNoFault) {
  // The 160 characters in one line of the file are exactly two rows, so they pass as art drawn to
  // wrap. ESC[7;1H then brings the column back to 1; without it "End" would take the reach to 163,
  // which is a fault.
  const std::string art = "\x1B[2J\x1B[0;1;33;44mHello @NAME@\x1B[0m\r\n\x1B[5;1H\x1B[K" + std::string(80, '=') +
                          std::string(80, '-') + "\x1B[s\x1B[u\x1B[7;1HEnd\r\n" + Sauce(80, 0);
  EXPECT_TRUE(CheckScreenFile(art, false).empty()) << ::testing::PrintToString(Told(CheckScreenFile(art, false)));
  EXPECT_TRUE(CheckScreenFile("Hello @NAME@\r\nWelcome to @BBS@.\r\n", true).empty());
}

TEST(ScreenCheck, NamesWhatTheDoorCannotShowAndWhatACallerWouldSeeAmiss) {
  const std::string art =
      "\x1B[38;5;208mOrange\r\n"         // line 1
      "\x1B[38;5;21mBlue\x1B[5;10r\r\n"  // line 2
      + std::string(93, 'x') + "\r\n"    // line 3: past 80
      + std::string(80, 'y') + "\r\n"    // line 4: fills the row, then CR LF
      + "bare\nline\n"                   // lines 5 and 6
      + "\x1B[1" + Sauce(132, 1);
  EXPECT_EQ(Told(CheckScreenFile(art, false)),
            (std::vector<std::string>{
                "0: its SAUCE record says it is 132 columns wide: a caller's screen and the door's have 80",
                "0: its SAUCE record asks for iCE colours: a caller's terminal and the door's screen show blinking "
                "text where it means a bright background",
                "1: ESC[38;5;208m: a colour or look beyond the PC's sixteen colours, bold, blink and reverse, which "
                "the door's screen cannot show: it passes it over, and the caller's terminal does what it will with it",
                "2: ESC[38;5;21m: a colour or look beyond the PC's sixteen colours, bold, blink and reverse, which the "
                "door's screen cannot show: it passes it over, and the caller's terminal does what it will with it",
                "2: ESC[5;10r: a scrolling region, which the door's screen cannot show: it passes it over, and the "
                "caller's terminal does what it will with it",
                "3: it runs to column 93, past the 80 a screen has: the rest of the line wraps to the next row",
                "4: it fills the row to the 80th column and ends with CR LF: a terminal that wraps there shows a blank "
                "line after it (leave the line end out)",
                "5: lines end with a bare LF (the first here): a caller's terminal goes down a row without going back "
                "to the first column; save the file with CR LF",
                "7: ESC[1: a sequence cut off, which the door's screen cannot show: it passes it over, and the "
                "caller's terminal does what it will with it",
            }));
}

TEST(ScreenCheck, APlainTwinHoldsNoSequenceAtAllAndSameOnesAreToldOnce) {
  EXPECT_EQ(Told(CheckScreenFile("\x1B[1mBold\x1B[0m\r\n\x1B[1mAgain\x1B[0m\r\n", true)),
            (std::vector<std::string>{
                "1: ESC[0m (and 1 more like it): a plain-text screen holds no sequences: the door leaves them out",
                "1: ESC[1m (and 1 more like it): a plain-text screen holds no sequences: the door leaves them out",
            }));
}

TEST(ScreenCheck, AFileOverTheCapIsToldAndNothingElse) {
  EXPECT_EQ(
      Told(CheckScreenFile(std::string(game::kScreenFileLimit + 1, '\x1B'), false)),
      (std::vector<std::string>{"0: 65537 bytes, past the 64 KB the door shows: it shows its own screen instead"}));
}

}  // namespace
}  // namespace tools
