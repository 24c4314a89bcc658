#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace host {
namespace {

using Keys = std::vector<std::string>;

std::string Ext(int scan) { return pc::ExtendedKey(static_cast<char>(scan)); }
const std::string kF4 = Ext(62), kF7 = Ext(65), kF8 = Ext(66), kF10 = Ext(68), kAltX = Ext(45), kAltN = Ext(49);
const std::string kEnter = "\r", kBackspace = "\b", kEsc = "\x1b";

/// Keys as readable text for failure messages: extended keys as <scan>.
std::string Show(const Keys& keys) {
  std::string out;
  for (const std::string& k : keys) {
    if (k.size() == 2 && k[0] == '\0')
      out += "<" + std::to_string(static_cast<uint8_t>(k[1])) + ">";
    else if (k.size() == 1 && static_cast<uint8_t>(k[0]) >= 0x20 && k[0] != 0x7F)
      out += k;
    else
      out += "\\x" + std::to_string(static_cast<uint8_t>(k[0]));
    out += ' ';
  }
  return out;
}

/// Feeds the bytes in one read, then lets the escape time-out pass.
Keys Decode(const std::string& bytes) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed(bytes, keys);
  decoder.Flush(keys);
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

// What real terminals send for the keys the door acts on, and for the keys and
// reports around them, which are swallowed whole.
const std::vector<Case> kTerminalCases = {
    // xterm, VTE, konsole, st, and tmux and screen (whose own terminfo entries say the same)
    {"F4 as SS3 (xterm, tmux, screen)", "\x1bOS", {kF4}},
    {"F4 as CSI (xterm vt220 keys, rxvt, PuTTY)", "\x1b[14~", {kF4}},
    {"F7", "\x1b[18~", {kF7}},
    {"F8", "\x1b[19~", {kF8}},
    {"F10", "\x1b[21~", {kF10}},
    {"F4 with an explicit empty modifier", "\x1b[1;1S", {kF4}},
    {"Linux console F4", "\x1b[[D", {kF4}},
    // Alt as an ESC prefix (xterm metaSendsEscape, tmux, screen, rxvt, Linux console)
    {"Alt-x", "\x1bx", {kAltX}},
    {"Alt-Shift-X", "\x1bX", {kAltX}},
    {"Alt-n", "\x1bn", {kAltN}},
    {"Alt-Shift-N", "\x1bN", {kAltN}},
    // Alt as an 8-bit meta byte, where no UTF-8 character can be meant
    {"meta x (0xF8)", "\xf8", {kAltX}},
    {"meta X (0xD8) before a key", "\xd8q", {kAltX, "q"}},
    {"meta N (0xCE) at the time-out", "\xce", {kAltN}},
    {"meta n (0xEE) at the time-out", "\xee", {kAltN}},
    // Keys by their code
    {"xterm modifyOtherKeys Alt-x", "\x1b[27;3;120~", {kAltX}},
    {"kitty Alt-n", "\x1b[110;3u", {kAltN}},
    {"kitty Esc", "\x1b[27u", {kEsc}},
    {"kitty Enter", "\x1b[13u", {kEnter}},
    {"kitty Shift-a", "\x1b[97;2u", {"A"}},
    {"kitty Ctrl-a", "\x1b[97;5u", {"\x01"}},
    // Enter and Backspace
    {"CR", "\r", {kEnter}},
    {"LF is Ctrl-Enter's LF", "\n", {"\n"}},
    {"CR LF comes as both (the door takes the LF as the rest of the Enter)", "\r\n", {kEnter, "\n"}},
    {"two Enters", "\r\r", {kEnter, kEnter}},
    {"keypad Enter", "\x1bOM", {kEnter}},
    {"keypad 3 in application mode", "\x1bOs", {"3"}},
    {"DEL as typed (the door rubs out on BS and DEL alike)", "\x7f", {"\x7f"}},
    {"^H", "\b", {kBackspace}},
    // With Shift, Ctrl or Alt a function key is another key, and the door takes none of them.
    {"xterm Shift-F4", "\x1b[1;2S", {}},
    {"xterm Alt-F4", "\x1b[1;3S", {}},
    {"xterm Ctrl-F4", "\x1b[1;5S", {}},
    {"xterm Shift-F10", "\x1b[21;2~", {}},
    {"xterm Ctrl-F8", "\x1b[19;5~", {}},
    {"old xterm Shift-F4 as SS3", "\x1bO2S", {}},
    {"rxvt Shift-F4", "\x1b[14$", {}},
    {"rxvt Ctrl-F8", "\x1b[19^", {}},
    {"rxvt Ctrl-Shift-F8", "\x1b[19@", {}},
    {"rxvt Alt-F10 (ESC prefix)", "\x1b\x1b[21~", {}},
    {"rxvt Alt-F4 as SS3 (ESC prefix)", "\x1b\x1bOS", {}},
    {"kitty Ctrl-Space", "\x1b[32;5u", {}},
    // Other keys the door does not take: swallowed, nothing leaks into an answer.
    {"F1 as SS3", "\x1bOP", {}},
    {"F5", "\x1b[15~", {}},
    {"F11 and F12", "\x1b[23~\x1b[24~", {}},
    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {}},
    {"Up, in both cursor-key modes", "\x1b[A\x1bOA", {}},
    {"Ctrl-Left", "\x1b[1;5D", {}},
    {"Home and End", "\x1b[1~\x1b[H\x1b[4~\x1b[F", {}},
    {"Delete", "\x1b[3~", {}},
    {"Shift-Tab", "\x1b[Z", {}},
    {"Alt-1", "\x1b" "1", {}},
    {"Alt-Backspace and Alt-Enter", "\x1b\x7f\x1b\r", {}},
    {"Ctrl-Space", std::string(1, '\0'), {}},
    {"keypad 5 is nothing", "\x1b[E", {}},
    // Reports and strings, swallowed whole
    {"SGR mouse report", "\x1b[<0;10;5M", {}},
    {"X10 mouse report", "\x1b[M !!", {}},
    {"focus in and out", "\x1b[I\x1b[O", {}},
    {"bracketed paste keeps the text", "\x1b[200~hi\x1b[201~", {"h", "i"}},
    {"OSC colour reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", {}},
    {"OSC ended by ST", "\x1b]2;title\x1b\\", {}},
    {"DCS reply", "\x1bP1$r0m\x1b\\", {}},
    {"device attributes reply", "\x1b[?1;2c", {}},
    {"cursor position report", "\x1b[12;40R", {}},
    {"cursor position report on row 1 is not F3", "\x1b[1;1R", {}},
    {"unknown CSI", "\x1b[5;7;9z", {}},
    {"unknown SS3", "\x1bO~", {}},
    {"F13 and up", "\x1b[25~\x1b[34~", {}},
    // The time-out after a bare introducer
    {"ESC alone", "\x1b", {kEsc}},
    {"ESC twice", "\x1b\x1b", {kEsc, kEsc}},
    {"Alt-[ (ESC [ and silence)", "\x1b[", {}},
    {"Alt-Shift-O (ESC O and silence)", "\x1bO", {}},
    {"Esc, then Alt-[", "\x1b\x1b[", {kEsc}},
    {"ESC before a control key", "\x1b\x01", {kEsc, "\x01"}},
    // Text
    {"plain text", "ab 1", {"a", "b", " ", "1"}},
    {"keys among text", "a\x1b[19~b\x1bOSc", {"a", kF8, "b", kF4, "c"}},
    {"keys among swallowed ones", "\x1b[A" "1\x1b[1;2S\r", {"1", kEnter}},
    {"UTF-8 e acute", "\xc3\xa9", {"\x82"}},
    {"UTF-8 u diaeresis", "\xc3\xbc", {"\x81"}},
    {"UTF-8 medium shade", "\xe2\x96\x92", {"\xb1"}},
    {"UTF-8 box corner", "\xe2\x95\x94", {"\xc9"}},
    {"UTF-8 with no CP437 form", "\xe2\x82\xac", {"?"}},
    {"UTF-8 outside the BMP", "\xf0\x9f\x98\x80", {"?"}},
    {"an arrow glyph is not ESC", "\xe2\x86\x90", {"?"}},
    {"a note glyph is not Enter", "\xe2\x99\xaa", {"?"}},
    // Malformed UTF-8 is no character: its bytes are meta keys, which the door does not take.
    {"overlong e acute", "\xe0\x83\xa9", {}},
    {"overlong NUL", "\xc0\x80", {}},
    {"a surrogate", "\xed\xbf\xbf", {}},
    {"past U+10FFFF", "\xf4\x90\x80\x80", {}},
    {"meta n, cut short", "\xee" "a", {kAltN, "a"}},
};

TEST(KeyDecoder, DecodesWhatTerminalsSend) {
  for (const Case& c : kTerminalCases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << c.what;
}

TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const Case& c : kTerminalCases) {
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      Keys keys;
      decoder.Feed(c.bytes.substr(0, cut), keys);
      decoder.Feed(c.bytes.substr(cut), keys);
      decoder.Flush(keys);
      EXPECT_EQ(Show(keys), Show(c.keys)) << c.what << ", cut after byte " << cut;
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeOut) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[19~", keys);  // more came before the time-out: it was F8
  EXPECT_EQ(Show(keys), Show({kF8}));
  EXPECT_FALSE(decoder.Pending());

  keys.clear();
  decoder.Feed("\x1b", keys);
  decoder.Flush(keys);
  EXPECT_EQ(Show(keys), Show({kEsc}));
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("x", keys);  // after the time-out a letter is just a letter
  EXPECT_EQ(Show(keys), Show({kEsc, "x"}));
}

TEST(KeyDecoder, NothingIsHeldAfterACompleteKey) {
  KeyDecoder decoder;
  Keys keys;
  for (const char* bytes : {"a", "\x1bOS", "\x1b[21~", "\x1bx", "\xc3\xa9", "\x1b[<0;1;1M"}) {
    decoder.Feed(bytes, keys);
    EXPECT_FALSE(decoder.Pending()) << Show(Keys{bytes});
  }
  for (const char* bytes : {"\x1b", "\x1b[1;", "\xe2\x96", "\x1b]0;t", "\x1b[M!"}) {
    KeyDecoder held;
    held.Feed(bytes, keys);
    EXPECT_TRUE(held.Pending()) << Show(Keys{bytes});
  }
}

TEST(KeyDecoder, NoSequenceLeaksCharactersOrEatsTheKeyAfterIt) {
  // Any CSI or SS3 sequence, keys by their code aside, gives at most one
  // extended key and never a character; the letter typed after it comes through.
  std::mt19937 random(4);
  const std::string parameter_bytes = "0123456789;:";
  for (int round = 0; round < 5000; ++round) {
    bool ss3 = random() % 4 == 0;
    std::string sequence = ss3 ? "\x1bO" : "\x1b[";
    if (!ss3 && random() % 4 == 0) sequence += "<=>?"[random() % 4];
    for (size_t n = random() % 12; n > 0; --n) sequence += parameter_bytes[random() % parameter_bytes.size()];
    if (!ss3 && random() % 6 == 0) sequence += static_cast<char>(0x20 + random() % 16);  // an intermediate byte
    // rxvt's shifted keys end in '$' after one parameter, before whatever is typed next.
    if (sequence.back() == '$' && sequence.find(';') == std::string::npos) continue;
    char final = static_cast<char>(0x40 + random() % 63);
    if (final == 'u' || final == '~' || (ss3 && ((final >= 'j' && final <= 'y') || final == 'M' || final == 'X')))
      continue;  // keys by their code, and the application keypad's characters
    // After CSI alone, M begins an X10 mouse report and [ the Linux console's F1-F5: more bytes follow.
    if (!ss3 && sequence == "\x1b[" && (final == 'M' || final == '[')) continue;
    sequence += final;
    const std::string what = testing::PrintToString(sequence);
    Keys keys = Decode(sequence + "z");
    ASSERT_FALSE(keys.empty()) << what;
    EXPECT_EQ(keys.back(), "z") << what;
    EXPECT_LE(keys.size(), 2u) << what;
    if (keys.size() == 2) {
      EXPECT_EQ(keys[0][0], '\0') << what;
    }
  }
}

TEST(KeyDecoder, OverlongSequencesEndAndKeysFollow) {
  // An unterminated OSC string or a runaway CSI does not swallow the keys after it for ever.
  Keys keys = Decode("\x1b]" + std::string(2 * KeyDecoder::kMaxString, 'a') + "\x1b[19~");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), kF8);
  keys = Decode("\x1b[" + std::string(1000, '1') + "x\x1bOS");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), kF4);
}

TEST(KeyDecoder, ArbitraryBytesGiveOnlyWellFormedKeys) {
  // Any input: no crash, a bounded number of keys, each one character (not 0)
  // or 0 and a scan code, and nothing held after a time-out.
  std::mt19937 random(437);
  const std::string alphabet = "\x1b[O]P;:0123456789~$^@<?MABCDSuxXnN\r\n\x7f\b\x07\\ \x18";
  for (int round = 0; round < 3000; ++round) {
    KeyDecoder decoder;
    Keys keys;
    size_t fed = 0;
    int reads = 1 + static_cast<int>(random() % 8);
    for (int r = 0; r < reads; ++r) {
      std::string bytes(random() % 40, '\0');
      for (char& b : bytes)
        b = random() % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
      fed += bytes.size();
      decoder.Feed(bytes, keys);
      if (random() % 4 == 0) decoder.Flush(keys);
    }
    decoder.Flush(keys);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_LE(keys.size(), 2 * fed + 2);
    for (const std::string& k : keys) {
      bool ordinary = k.size() == 1 && k[0] != '\0';
      bool extended = k.size() == 2 && k[0] == '\0' && k[1] != '\0';
      ASSERT_TRUE(ordinary || extended) << Show({k});
    }
  }
}

}  // namespace
}  // namespace host
