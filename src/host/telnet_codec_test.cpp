/*
 * Feeds wire bytes to a TelnetCodec and compares the caller's text and the negotiation replies
 * with exact byte strings. Most checks go through a helper that returns both outputs of a single
 * call, while the codec itself keeps its parser state from call to call. Tests that check
 * agreement to the server's offers call Start first; the others begin with a bare codec. No socket
 * is involved.
 */
#include "host/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kIac = '\xFF', kWill = '\xFB', kWont = '\xFC', kDo = '\xFD', kDont = '\xFE', kSb = '\xFA',
               kSe = '\xF0';
constexpr char kEcho = 1, kSga = 3, kBinary = 0, kTtype = 24, kNaws = 31;

// The list carries its own length, so a zero such as kBinary stays in the string instead of ending
// it.
std::string Bytes(std::initializer_list<char> bytes) { return std::string(bytes); }

struct Decoded {
  std::string data, replies;
};

Decoded Decode(host::TelnetCodec& codec, const std::string& wire) {
  Decoded d;
  codec.Decode(wire, d.data, d.replies);
  return d;
}

TEST(TelnetCodec, OffersEchoAndSuppressGoAhead) {
  host::TelnetCodec codec;
  std::string wire;
  codec.Start(wire);
  EXPECT_EQ(wire, Bytes({kIac, kWill, kEcho, kIac, kWill, kSga}));
  // The caller agrees: no reply loops back.
  Decoded d = Decode(codec, Bytes({kIac, kDo, kEcho, kIac, kDo, kSga}));
  EXPECT_EQ(d.data, "");
  EXPECT_EQ(d.replies, "");
}

TEST(TelnetCodec, AcceptsBinaryBothWaysAndRefusesTheRest) {
  host::TelnetCodec codec;
  std::string start;
  codec.Start(start);
  struct Case {
    const char* name;
    std::string request, reply;
  };
  const Case cases[] = {
      {"caller sends binary", Bytes({kIac, kWill, kBinary}), Bytes({kIac, kDo, kBinary})},
      {"we send binary", Bytes({kIac, kDo, kBinary}), Bytes({kIac, kWill, kBinary})},
      {"caller suppresses go-ahead", Bytes({kIac, kWill, kSga}), Bytes({kIac, kDo, kSga})},
      {"caller offers to echo", Bytes({kIac, kWill, kEcho}), Bytes({kIac, kDont, kEcho})},
      {"window size", Bytes({kIac, kWill, kNaws}), Bytes({kIac, kDont, kNaws})},
      {"terminal type asked of us", Bytes({kIac, kDo, kTtype}), Bytes({kIac, kWont, kTtype})},
  };
  // One codec serves all the cases, and libtelnet remembers what was agreed: a request repeated
  // here would get no second reply.
  for (const Case& c : cases) {
    Decoded d = Decode(codec, c.request);
    EXPECT_EQ(d.replies, c.reply) << c.name;
    EXPECT_EQ(d.data, "") << c.name;
  }
}

TEST(TelnetCodec, CommandsAndSubnegotiationsNeverReachTheDoor) {
  host::TelnetCodec codec;
  std::string wire = "a" + Bytes({kIac, '\xF1'}) + "b" +                      // NOP
                     Bytes({kIac, kSb, kNaws, 0, 80, 0, 24, kIac, kSe}) + "c" +  // window size
                     Bytes({kIac, '\xF6'}) + Bytes({kIac, kIac}) + "d";          // AYT, a data 255
  Decoded d = Decode(codec, wire);
  // IAC IAC stands for a single 255 of data. The literal is split because \xFF would otherwise
  // take the d as a further hex digit.
  EXPECT_EQ(d.data, "abc\xFF" "d");
}

TEST(TelnetCodec, SequencesSplitAcrossReadsAreStillRecognised) {
  host::TelnetCodec codec;
  std::string wire = "x" + Bytes({kIac, kSb, kTtype, 0, 'V', 'T', kIac, kSe}) + "y\r\n";
  std::string data, replies;
  // Each call sees one byte, so an IAC and the byte after it meet only through last_was_iac_ and
  // the parser's own state; the output strings accumulate.
  for (char c : wire) codec.Decode(std::string(1, c), data, replies);
  EXPECT_EQ(data, "xy\r\n");
}

TEST(TelnetCodec, NewlinesAndRubOutsPassAsSent) {
  // The door drops the LF or NUL of an Enter and rubs out on BS and DEL, on
  // telnet lines as on the others.
  struct Case {
    const char* name;
    std::string wire, data;
  };
  const Case cases[] = {
      {"CR LF", "3\r\n", "3\r\n"},
      {"CR NUL", std::string("3\r\0", 3), std::string("3\r\0", 3)},
      {"DEL stays", "ab\x7F", "ab\x7F"},
      {"BS stays", "\b", "\b"},
      {"a command between CR and LF", "\r" + Bytes({kIac, '\xF1'}) + "\n", "\r\n"},
  };
  for (const Case& c : cases) {
    host::TelnetCodec codec;
    std::string data, replies;
    codec.Decode(c.wire, data, replies);
    EXPECT_EQ(data, c.data) << c.name;
  }
}

TEST(TelnetCodec, A255GoingOutIsDoubled) {
  host::TelnetCodec codec;
  std::string wire;
  codec.Encode("a\xFF" "b\r\n", wire);
  EXPECT_EQ(wire, "a\xFF\xFF" "b\r\n");
}

TEST(TelnetCodec, GarbageNeverGrowsTheData) {
  host::TelnetCodec codec;
  std::string wire;
  // 7919 is odd, so 256 steps in a row give each byte value once, IAC among them; 4096 steps
  // repeat that 16 times.
  for (int i = 0; i < 4096; ++i) wire.push_back(static_cast<char>((i * 7919) & 0xFF));
  Decoded d = Decode(codec, wire);
  EXPECT_LE(d.data.size(), wire.size());
}

TEST(TelnetCodec, ACompressionMarkerTheDoorNeverAgreedToInflatesNothing) {
  // A zlib stream of 20,000 'A's, 43 bytes long, after the caller's
  // unasked-for COMPRESS2 marker.
  const char kStream[] =
      "\x78\xda\xed\xc1\x31\x01\x00\x00\x00\xc2\xa0\x6c\xeb\x5f\xca\x1a\x1e\x40\x01\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xf0\x60\xe5\x4d\xd7\x3e";
  // The length is given because the stream holds zero bytes, the first at its seventh place; less
  // 1 leaves out the literal's closing NUL.
  const std::string stream(kStream, sizeof kStream - 1);
  host::TelnetCodec codec;
  std::string wire = "ok" + Bytes({kIac, kSb, 86, kIac, kSe}) + stream;
  Decoded d = Decode(codec, wire);
  // Plain decoding drops only the five marker bytes, while 20,000 inflated characters would far
  // exceed the wire and stop the test here.
  ASSERT_LE(d.data.size(), wire.size());
  EXPECT_EQ(d.data, "ok" + stream);  // what follows is taken as plain bytes
  // The marker's end in a read of its own, then plain telnet again.
  host::TelnetCodec split;
  d = Decode(split, "ok" + Bytes({kIac, kSb, 86, kIac}));
  EXPECT_EQ(d.data, "ok");
  // The lone SE completes the marker, so Decode passes it on as a piece of its own and Receive
  // replaces the parser before the stream bytes arrive. The new parser must still answer DO ECHO.
  d = Decode(split, Bytes({kSe}) + stream.substr(0, 10) + Bytes({kIac, kDo, kEcho}));
  EXPECT_EQ(d.data, stream.substr(0, 10));
  EXPECT_EQ(d.replies, Bytes({kIac, kWill, kEcho}));
}

}  // namespace
