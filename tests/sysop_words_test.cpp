// A sysop's own words: whole visits with a LORVO.LNG in the door's folder, one
// in German that the caller plays through, one whose every line is broken.

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "whole_visit.h"

namespace {

using testing_support::ReadFile;
using testing_support::SourcePath;
using whole_visit::PlayVisit;
using whole_visit::VisitScript;

/// A few texts in German, as a sysop writes them: UTF-8, a comment, blanks.
const char* const kGerman =
    "# Lorvo Trivia auf Deutsch (ein paar Texte)\n"
    "title.presents = @BBS@ PRÄSENTIERT DAS LORVO-TRIVIA-SPIEL\n"
    "title.howdy    = Lorvo Trivia grüßt dich, @NAME@!\n"
    "new.welcome    = Lorvo Trivia heißt @NAME@ als neuen Spieler willkommen!\n"
    "good_luck      = Viel Glück und viel Spaß mit Lorvo Trivia!\n"
    "prompt.start   = Drücke Enter, um Lorvo Trivia zu spielen!\n"
    "question.standing = <<< @NAME@: @PLAYED@ Fragen gespielt, Punkte: @SCORE@ >>>\n"
    "question.minutes  = Du hast noch @MINUTES@ Minuten für Lorvo Trivia!\n"
    "question.number   = <<< Frage Nummer @NUMBER@ >>>\n"
    "question.prompt   = Wähle 1 bis 4, oder <5> für die Rückkehr zu @BBS@:\n"
    "question.missed   = Oje... leider falsch!\n"
    "prompt.continue   = Drücke Enter, um weiterzuspielen!\n"
    "bulletin.title    = BESTENLISTE VON @BBS@ AM @DATE@\n"
    "prompt.exit       = Drücke Enter, um Lorvo Trivia zu verlassen!\n"
    "exit.thanks       = Danke fürs Spielen!\n"
    "exit.returning    = ZURÜCK ZU @BBS@\n"
    "status.local      = Lokal\n";

/// The newcomer's visit of the byte-for-byte tests, his cues in German (code page 437).
VisitScript GermanNewcomer() {
  const std::string choice =
      "f\x81r die R\x81"
      "ckkehr zu TEST BBS: ";
  return {"",
          "",
          "GR",
          60,
          false,
          {{"Dr\x81"
            "cke Enter, um Lorvo Trivia zu spielen!",
            "\r"},
           {choice, "2\r"},
           {choice, "1\r"},
           {"um weiterzuspielen!", "\r"},
           {choice, "5\r"},
           {"Lorvo Trivia zu verlassen!", "\r"}}};
}

TEST(SysopWords, AVisitPlaysInTheSysopsLanguage) {
  whole_visit::Played played =
      PlayVisit(GermanNewcomer(), {.files = [](testing_support::TestBbs& bbs) { bbs.Write("LORVO.LNG", kGerman); }});
  ASSERT_EQ(played.status, 0);
  ASSERT_EQ(played.pending, "");
  const std::string& got = played.received;
  for (const char* text :
       {"TEST BBS PR\x8ESENTIERT DAS LORVO-TRIVIA-SPIEL", "Lorvo Trivia gr\x81\xE1t dich, JANE CALLER!",
        "Viel Gl\x81"
        "ck und viel Spa\xE1 mit Lorvo Trivia!",
        "<<< JANE CALLER: 0 Fragen gespielt, Punkte: 0 >>>", "<<< JANE CALLER:  1 Fragen gespielt, Punkte: 10 >>>",
        "Du hast noch 54 Minuten", "<<< Frage Nummer 1 >>>", "Oje... leider falsch!",
        "BESTENLISTE VON TEST BBS AM 11-30-2026", "Danke f\x81rs Spielen!\r\n",
        "ZUR\x9A"
        "CK ZU TEST BBS\r\n"})
    EXPECT_NE(got.find(text), std::string::npos) << text;
  // What the file replaced is gone; what it does not give is as built in.
  for (const char* text : {"PRESENTS THE LORVO TRIVIA GAME", "Press Enter", "Minutes Left Today", "WINNERS AS OF",
                           "Thanks For Playing", "RETURNING TO"})
    EXPECT_EQ(got.find(text), std::string::npos) << text;
  for (const char* text : {"YOUR SYSOP IS SAM SYSOP", "We Will Create A Player Data File For You!",
                           "New Player Instructions For Lorvo Trivia"})
    EXPECT_NE(got.find(text), std::string::npos) << text;
  // The sysop hears, once, that the file leaves texts to the built-in ones.
  ASSERT_EQ(played.faults.size(), 1u);
  EXPECT_EQ(played.faults[0].rfind("LORVO.LNG: no text for warn.minutes, warn.minute, warn.time_up and ", 0), 0u)
      << played.faults[0];
}

TEST(SysopWords, ABrokenFileFallsBackToTheBuiltInTextsLineByLine) {
  const std::string broken =
      "title.presents = PR\xC4SENTIERT\n"                   // Latin-1, not UTF-8
      "title.howdy = Hallo @NOBODY@!\n"                     // a marker the text does not take
      "status.local = Ortsgespräch\n"                       // wider than its field
      "good_luck =\n"                                       // empty
      "prompt.start Drücke Enter\n"                         // no "="
      "question.number = <<< Frage\tNummer @NUMBER@ >>>\n"  // a tab
      "exit.thanks = Danke → fürs Spielen\n";               // no form in code page 437
  const whole_visit::VisitScript& plain = whole_visit::kVisits[1];
  whole_visit::Played played =
      PlayVisit(plain, {.files = [&](testing_support::TestBbs& bbs) { bbs.Write("LORVO.LNG", broken); }});
  ASSERT_EQ(played.status, 0);
  ASSERT_EQ(played.pending, "");
  EXPECT_EQ(played.received, ReadFile(SourcePath(std::string("tests/fixtures/visits/") + plain.name + ".bytes")));
  const std::string notes = [&] {
    std::string all;
    for (const std::string& fault : played.faults) all += fault + "\n";
    return all;
  }();
  for (const char* note : {
           "LORVO.LNG:5: no \"key = text\" here\n",
           "LORVO.LNG:1: title.presents: column 20: byte 0xC4 is not UTF-8 (save the file as UTF-8); the built-in text "
           "is shown\n",
           "LORVO.LNG:2: title.howdy: @NOBODY@ is none of its markers (it takes @NAME@); the built-in text is shown\n",
           "LORVO.LNG:3: status.local: it is 12 columns wide, and its place has 6; the built-in text is shown\n",
           "LORVO.LNG:4: good_luck: it is empty; the built-in text is shown\n",
           "LORVO.LNG:6: question.number: column 28: control character 0x09 (a tab; use spaces); the built-in text "
           "is shown\n",
           "LORVO.LNG:7: exit.thanks: column 21: \"\xE2\x86\x92\" (U+2192) has no form in code page 437; the built-in "
           "text is shown\n",
       })
    EXPECT_NE(notes.find(note), std::string::npos) << note << "in\n" << notes;
}

}  // namespace
