/*
 * Tests the sealed file form, the escaping of fields and the bodies that files carry. The first
 * tests seal one sample envelope with a fresh key, then open it whole, with a bit flipped, or with
 * its text altered. The later ones feed the body readers text with one thing wrong, and check that
 * good bodies survive writing and reading. OpenFile and SignedBy are tested as separate steps,
 * since a file can have the right form and the wrong signer.
 */
#include "league/signed_file.h"

#include <gtest/gtest.h>

#include "league/bodies.h"
#include "league/fields.h"
#include "league/keys.h"

namespace league {
namespace {

// Each Signer makes its own key pair, so two of them stand for two different boards.
struct Signer {
  Signer() { EXPECT_TRUE(NewKeyPair(public_key, secret)); }
  std::string public_key;
  SecretKey secret;
};

Envelope SampleEnvelope() {
  Envelope e;
  e.kind = Kind::kResult;
  e.league = "QUIZNET";
  e.from = "AAA";
  e.seq = 17;
  e.day = *ParseDay("2027-01-03");
  e.made = 1798977600;
  // The body is made by the real writer, so the size line matches a body of the true form.
  e.body = ResultLines({{e.day, "AAA", "JOHN SMITH", 120, 9, 71, true, 4, 1798977000}}, false);
  return e;
}

TEST(SignedFile, ReadsBackWhatItSealedAndChecksTheSigner) {
  Signer board, other;
  const std::string bytes = SealFile(SampleEnvelope(), board.secret);
  std::string fault;
  std::optional<OpenedFile> file = OpenFile(bytes, fault);
  ASSERT_TRUE(file) << fault;
  EXPECT_EQ(file->envelope.league, "QUIZNET");
  EXPECT_EQ(file->envelope.from, "AAA");
  EXPECT_EQ(file->envelope.seq, 17u);
  EXPECT_EQ(DayText(file->envelope.day), "2027-01-03");
  EXPECT_EQ(file->envelope.body, SampleEnvelope().body);
  EXPECT_TRUE(SignedBy(*file, board.public_key));
  EXPECT_FALSE(SignedBy(*file, other.public_key));
}

TEST(SignedFile, AnyByteChangedBreaksTheSignature) {
  Signer board;
  const std::string bytes = SealFile(SampleEnvelope(), board.secret);
  // The last match is the real signature line, as nothing but hex digits and the LF follows the
  // word there.
  const size_t signature_line = bytes.rfind("signature ");
  for (size_t at = 0; at < signature_line; ++at) {
    std::string changed = bytes;
    // Flipping the lowest bit turns "seq 17" into "seq 07", which the form refuses, or "seq 16",
    // which opens but fails the signature. Either outcome passes, and testing `file` first keeps
    // an empty one from being dereferenced.
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    std::string fault;
    std::optional<OpenedFile> file = OpenFile(changed, fault);
    EXPECT_TRUE(!file || !SignedBy(*file, board.public_key)) << "byte " << at;
  }
}

TEST(SignedFile, RefusesEveryFormButItsOwn) {
  Signer board;
  const std::string good = SealFile(SampleEnvelope(), board.secret);
  // Changes the first match only. The text must be present: otherwise find gives npos and replace
  // throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string bytes = good;
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
  };
  // One byte over the cap, 131073. The case below puts it and a 0 in front of the old digits, so
  // the size is far over.
  const std::string body_cap = std::to_string(MostBodyBytes(Kind::kResult) + 1);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another version", replaced("lorvo-league 1", "lorvo-league 2")},
      {"an unknown kind", replaced("kind result", "kind command")},
      {"a league name with a path in it", replaced("league QUIZNET", "league ../etc")},
      {"a small board tag", replaced("from AAA", "from aaa")},
      {"a leading zero", replaced("seq 17", "seq 017")},
      {"a day that is not one", replaced("day 2027-01-03", "day 2027-02-30")},
      {"a negative time", replaced("made 1798977600", "made -1")},
      {"a body over its cap", replaced("size ", "size " + body_cap + "0")},
      {"a line out of order", replaced("league QUIZNET\nfrom AAA", "from AAA\nleague QUIZNET")},
      {"a CR LF", replaced("kind result\n", "kind result\r\n")},
      {"cut short", good.substr(0, good.size() / 2)},
      {"no signature", good.substr(0, good.rfind("signature "))},
      {"bytes after the signature", good + "x"},
      {"over the size cap", good + std::string(kMostFileBytes, ' ')},
  };
  // The altered files are not signed again. That does not matter, because OpenFile never checks
  // the signature: each refusal comes from the form alone.
  for (const Case& c : cases) {
    std::string fault;
    EXPECT_FALSE(OpenFile(c.bytes, fault)) << c.what;
    EXPECT_FALSE(fault.empty()) << c.what;
  }
}

TEST(Fields, EscapesWhatWouldEndAFieldAndReadsOnlyTheOneForm) {
  EXPECT_EQ(EscapeField("A\tB\n%C\x1b[2J"), "A%09B%0A%25C%1B[2J");
  EXPECT_EQ(UnescapeField("A%09B%0A%25C%1B[2J"), "A\tB\n%C\x1b[2J");
  EXPECT_EQ(UnescapeField("\x81lan \xe9"), "\x81lan \xe9");  // CP437 letters pass as they are
  // Each byte has one spelling: "%41" is refused because A needs no escape, "%0a" because the hex
  // digits must be capitals, and a raw tab because it would end the field.
  for (const char* bad : {"%", "%4", "%0a", "%41", "A\tB", "A\x01", "%zz"}) EXPECT_FALSE(UnescapeField(bad)) << bad;
}

TEST(Bodies, RefuseWhatASenderMustNotPutInThem) {
  // Everything of a question line but its last field, the key, so each case can supply its own
  // ending.
  const std::string question = "question\t1\tWhat?\t1) A  2) B\t3) C  4) D\tA\t";
  struct Case {
    const char* what;
    std::string body;
  } sets[] = {
      {"a key outside 1 to 4", "rules\t20\tspeed\tno-streak\t5\n" + question + "5\n"},
      {"a control code in a question", "rules\t20\tspeed\tno-streak\t5\nquestion\t1\tWhat%1B[2J?\tA\tB\tC\t1\n"},
      {"no questions", "rules\t20\tspeed\tno-streak\t5\n"},
      {"no time to answer", "rules\t0\tspeed\tno-streak\t5\n" + question + "1\n"},
      {"a line this program does not know", "rules\t20\tspeed\tno-streak\t5\n" + question + "1\nrun\t/bin/sh\n"},
      {"a field too many", "rules\t20\tspeed\tno-streak\t5\n" + question + "1\textra\n"},
  };
  for (const Case& c : sets) {
    std::string fault;
    EXPECT_FALSE(ReadSetBody(c.body, fault)) << c.what;
  }
  std::string fault;
  // The same rules and question with key 1 are accepted, which shows that the cases above fail for
  // their one change and not for something they share.
  EXPECT_TRUE(ReadSetBody("rules\t20\tspeed\tno-streak\t5\n" + question + "1\n", fault)) << fault;

  const char* results[] = {
      "result\t2027-01-03\t\t10\t1\t5\tfinished\t1\t0\n",       // no name
      "result\t2027-01-03\t   \t10\t1\t5\tfinished\t1\t0\n",    // all spaces
      "result\t2027-01-03\tJOHN\t10\t99\t5\tfinished\t1\t0\n",  // more right than questions
      "result\t2027-01-03\tJOHN\t10\t1\t5\tdone\t1\t0\n",       // neither word
      "result\t2027-01-03\tAN EXTREMELY LONG PLAYER NAME\t10\t1\t5\tfinished\t1\t0\n",
  };
  for (const char* body : results) EXPECT_FALSE(ReadResultLines(body, false, "AAA", fault)) << body;
  std::optional<std::vector<Result>> read =
      ReadResultLines("result\t2027-01-03\tJOHN%1B[5m\t10\t1\t5\tfinished\t1\t0\n", false, "AAA", fault);
  ASSERT_TRUE(read) << fault;  // a name's control codes travel escaped; whoever shows it makes them harmless
  EXPECT_EQ((*read)[0].player, "JOHN\x1b[5m");
  // The line carries no board, so the reader fills in the tag it was given.
  EXPECT_EQ((*read)[0].board, "AAA");
}

TEST(Bodies, RoundTripAsTheSameBytes) {
  Standings s;
  s.day = *ParseDay("2027-01-03");
  s.season = {"Winter", *ParseDay("2027-01-01"), *ParseDay("2027-03-31")};
  // The tab in the first name must travel escaped, or it would split the field.
  s.today = {{1, "AAA", "JOHN\tSMITH", 120, 9, 1}, {1, "HUB", "ANNE", 120, 8, 1}, {3, "BBB", "ZED", 50, 4, 1}};
  s.month = s.today;
  std::string body = StandingsBody(s), fault;
  std::optional<Standings> back = ReadStandingsBody(body, s.day, fault);
  ASSERT_TRUE(back) << fault;
  EXPECT_EQ(*back, s);
  // Writing the value read back must give the same bytes, so nothing is lost or spelled in a
  // second way.
  EXPECT_EQ(StandingsBody(*back), body);

  MemberList list{
      "HUB",
      std::string(32, 'k'),
      {{"AAA", std::string(32, 'a'), true, 5, "Alpha BBS"}, {"BBB", std::string(32, 'b'), false, 9, "Beta"}}};
  std::optional<MemberList> members = ReadMembersBody(MembersBody(list), fault);
  ASSERT_TRUE(members) << fault;
  EXPECT_EQ(MembersBody(*members), MembersBody(list));
  // MembersBody writes the members in the order given, so it is the reader that refuses BBB before
  // AAA.
  std::swap(list.members[0], list.members[1]);
  EXPECT_FALSE(ReadMembersBody(MembersBody(list), fault)) << "members out of order";
}

}  // namespace
}  // namespace league
