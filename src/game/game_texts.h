/*
 * Defines the wording of the trivia game as compile-time rows, each with a key, a default text, a
 * note on where it is shown and, where needed, the markers the text may hold and limits on its
 * width. The rows stand in the order of a visit, from title to closing. kGameTexts gathers
 * pointers to them for the starting file, and kInstructionTexts gathers the lines of the
 * instruction box again so they can be walked in order. A new row must be added to kGameTexts by
 * hand, as defining it does not enter it there.
 */
#pragma once
// The trivia game's texts, one row each (see door/texts.h). A number a
// marker stands for is its digits alone unless the row says otherwise.

#include "door/texts.h"

namespace game {

using door::TextRow;

// --- the title screen ---
inline constexpr TextRow kTextPresents{"title.presents", "@BBS@ PRESENTS THE LORVO TRIVIA GAME",
                                       "The title screen, under the logo. @BBS@: the BBS name.", "@BBS@"};
// The last field names the marker the text uses, so the two must be changed together.
inline constexpr TextRow kTextYourSysop{"title.sysop", "YOUR SYSOP IS @SYSOP@",
                                        "The title screen. @SYSOP@: the sysop's name.", "@SYSOP@"};
inline constexpr TextRow kTextHowdy{"title.howdy", "Lorvo Trivia Sends A Lorvo Howdy To @NAME@!",
                                    "The title screen's greeting. @NAME@: the caller's name.", "@NAME@"};

// --- a new player ---
inline constexpr TextRow kTextNewWelcome{"new.welcome", "Lorvo Trivia Welcomes @NAME@ As a new Player!",
                                         "A caller's first visit. @NAME@: the name his new player file holds.",
                                         "@NAME@"};
// No marker list is given, because nothing in this text is filled in.
inline constexpr TextRow kTextNewFile{"new.file", "We Will Create A Player Data File For You!",
                                      "A caller's first visit, before two rows of dots."};
// Comes after the dots announced in the row above, so the two rows read as one exchange.
inline constexpr TextRow kTextNewDone{"new.done", "Done!", "A caller's first visit: his player file is made."};
// The marker opens the sentence, as in "11-30-2026 Is Your Original Player Date!", so the date
// needs no space before it.
inline constexpr TextRow kTextNewDate{"new.date", "@DATE@ Is Your Original Player Date!",
                                      "A caller's first visit. @DATE@: today, MM-DD-YYYY.", "@DATE@"};
inline constexpr TextRow kTextNewNoScore{"new.no_score", "You Do Not Have A Score Recorded Yet!",
                                         "A caller's first visit."};
// One row serves both the first visit and the welcome back, so a change of wording shows in both
// places.
inline constexpr TextRow kTextGoodLuck{"good_luck", "Good Luck And Enjoy Lorvo Trivia!",
                                       "A caller's first visit, and a returning player's welcome (blinking)."};

// --- the instruction box a new player sees once: seventeen lines inside a double-line box ---
constexpr TextRow InstructionLine(const char* key, const char* text) {
  // A string literal lives for the whole program, so a row may keep this pointer after the
  // function returns. The note is shared because it holds for each of the seventeen lines.
  constexpr const char* kWhere =
      "A line of the seventeen inside the instruction box a new player sees once; empty for a blank line.";
  // The named fields have to follow the order in which TextRow declares them. Every line may be
  // empty, not only the two that are blank by default, and none may be wider than 72 columns.
  return {.key = key, .text = text, .context = kWhere, .most_columns = 72, .may_be_empty = true};
}
// The spaces in front are part of the text and centre the title by hand, so a title of another
// length needs a different number of them.
inline constexpr TextRow kTextInstruction1 =
    InstructionLine("instructions.1", "          ===(  New Player Instructions For Lorvo Trivia )===");
// A blank line is still a row with its own key. Leaving it out would shift the lines below it up
// and break the count of seventeen.
inline constexpr TextRow kTextInstruction2 = InstructionLine("instructions.2", "");
// The two leading spaces are the left margin inside the box, repeated in each line of the running
// text.
inline constexpr TextRow kTextInstruction3 =
    InstructionLine("instructions.3", "  Lorvo Trivia Will Randomly Pick A Trivia Question And Display That");
inline constexpr TextRow kTextInstruction4 =
    InstructionLine("instructions.4", "  Question To You With Several Possible Answers.  You Must Pick One");
inline constexpr TextRow kTextInstruction5 =
    InstructionLine("instructions.5", "  Of Several Answers.  When You Choose An Answer The Game Will Tell");
inline constexpr TextRow kTextInstruction6 =
    InstructionLine("instructions.6", "  You If That Answer Is Correct Or Not.  If Your Choice Is Correct");
inline constexpr TextRow kTextInstruction7 =
    InstructionLine("instructions.7", "  Ten Points Will Be Added To Your Score.  If Your Choice Is Not The");
// The sentences run on from row to row; this one finishes what instructions.7 begins, so neither
// can be reworded alone.
inline constexpr TextRow kTextInstruction8 =
    InstructionLine("instructions.8", "  Right One, Ten Points Will Be Deducted From Your Score, If You Have");
inline constexpr TextRow kTextInstruction9 =
    InstructionLine("instructions.9", "  A Score.  Otherwise Your Score Will Remain 000.  Then You Will Be");
inline constexpr TextRow kTextInstruction10 =
    InstructionLine("instructions.10", "  Showen The Correct Answer, So You Can Remember It Next Time. Next");
inline constexpr TextRow kTextInstruction11 =
    InstructionLine("instructions.11", "  You Will Be Asked If You Want To Play Again Or Return To The BBS.");
inline constexpr TextRow kTextInstruction12 =
    InstructionLine("instructions.12", "  When You Quit Your New Score Will Be Added To The Score Bulletin.");
// The second blank line, which parts the rules of play from the note about coming back.
inline constexpr TextRow kTextInstruction13 = InstructionLine("instructions.13", "");
// The longest default line: 2 spaces and 68 characters make 70 columns, two short of the limit of
// 72.
inline constexpr TextRow kTextInstruction14 =
    InstructionLine("instructions.14", "  The Next Time You Log On And Return To Lorvo Trivia It Will Remember");
inline constexpr TextRow kTextInstruction15 =
    InstructionLine("instructions.15", "  Your Previous Score And The Last Time You Were On Line.  You New");
inline constexpr TextRow kTextInstruction16 =
    InstructionLine("instructions.16", "  Scores Will Then Be Added To The Old Scores, And Shown In The Score");
// This line ends the text and the box, and completes the sentence that instructions.16 leaves
// open.
inline constexpr TextRow kTextInstruction17 =
    InstructionLine("instructions.17", "  Bulletin.  You Will See This Screen Only Once.  Enjoy Lorvo Trivia!");

// Belongs to the start of play and not to the box, so it is an ordinary row without the box's
// width limit.
inline constexpr TextRow kTextStartPrompt{"prompt.start", "Press Enter To Start Playing Lorvo Trivia!",
                                          "The prompt before the first question."};

// --- a returning player ---
inline constexpr TextRow kTextBackWelcome{"back.welcome", "Welcome Back To Lorvo Trivia @NAME@!",
                                          "A returning player. @NAME@: the name his player file holds.", "@NAME@"};
// The date is the one of the visit before, not today's as in new.date, though both use the same
// marker name.
inline constexpr TextRow kTextBackLast{"back.last_played", "You Last Played Lorvo Trivia On @DATE@",
                                       "A returning player. @DATE@: his last visit, MM-DD-YYYY.", "@DATE@"};
// The total brings its own leading space, so 250 reads "Was  250" with two spaces. With no total
// yet the sentence simply ends after "Was".
inline constexpr TextRow kTextBackScore{"back.score", "Your Previous High Score Was @TOTAL@",
                                        "A returning player. @TOTAL@: his total as his player file holds it, a "
                                        "space before the digits (nothing when no visit of his has closed yet).",
                                        "@TOTAL@"};

// --- the questions ---
inline constexpr TextRow kTextFirstQuestion{"question.first", "<<< You Will Start With Question Number @NUMBER@ >>>",
                                            "Before the first question (blinking). @NUMBER@: its number.", "@NUMBER@"};
// Three markers, listed with spaces between them. The count 0 comes without a space, while a later
// 3 brings one and reads "Played  3 Time(s)"; the text itself has a single space in front of the
// marker.
inline constexpr TextRow kTextStanding{"question.standing",
                                       "<<< @NAME@ You Have Played @PLAYED@ Time(s) And Your Score Is : @SCORE@  >>>",
                                       "Above each question. @NAME@: the caller's name; @PLAYED@: the questions he "
                                       "answered in this visit, 0 before the first and after it a space before the "
                                       "digits; @SCORE@: his score in this visit.",
                                       "@NAME@ @PLAYED@ @SCORE@"};
// The minutes are digits alone, so the wide gap before them has to stand in the text: 45 reads
// "You Have  45 Minutes".
inline constexpr TextRow kTextMinutesLeft{"question.minutes",
                                          "You Have  @MINUTES@ Minutes Left Today To Play Lorvo Trivia!",
                                          "Above each question. @MINUTES@: the minutes left to play.", "@MINUTES@"};
// As with the minutes, the second space before the number is written in the text. The row for the
// first question has only one.
inline constexpr TextRow kTextQuestionNumber{"question.number", "<<< This Is Question Number  @NUMBER@ >>>",
                                             "Above each question, in a colour drawn at random. @NUMBER@: its number.",
                                             "@NUMBER@"};
// The <5> is plain wording and not a marker, so nothing fills it in: it has to agree with the key
// that leaves the game. The text ends at the colon, and the caller's key follows it.
inline constexpr TextRow kTextChoicePrompt{"question.prompt",
                                           "Press The Number Of Your Choice Or <5> To Return To @BBS@:",
                                           "The prompt under each question's choices; the caller's key follows. "
                                           "@BBS@: the BBS name.",
                                           "@BBS@"};
// The word stands in for the drawn banner, so it has to make sense when read aloud by itself.
inline constexpr TextRow kTextRight{"question.right", "WIN!",
                                    "A right answer, for a caller with a screen reader (the others see the WIN! "
                                    "banner)."};
// Shown only for a second, so it has to be short enough to take in at a glance.
inline constexpr TextRow kTextMissed{"question.missed", "Opps.........  You Missed It!",
                                     "A wrong answer, for a second before the right one is shown."};
// Differs from prompt.start only in its wording and place: this one follows a wrong answer, the
// other comes before the first question.
inline constexpr TextRow kTextContinuePrompt{"prompt.continue", "Press Enter To Continue Playing Lorvo Trivia!",
                                             "The prompt under the right answer, after a wrong one."};
// The name stands in the middle of the sentence, so the row's width varies with the caller.
inline constexpr TextRow kTextOutOfTime{"out_of_time", "Sorry @NAME@ You Ran Out Of Time In Lorvo Trivia",
                                        "The caller's game time is spent. @NAME@: the caller's name.", "@NAME@"};
// The file name is part of the wording and not a marker, so it does not change by itself if the
// question file is called something else.
inline constexpr TextRow kTextNoQuestions{"no_questions",
                                          "Sorry, The Question File LORVO.DAT Is Missing Or Cannot Be Read!",
                                          "The door's question file is missing or cannot be read: the caller goes "
                                          "back to the BBS."};
// This key continues the one above, so the two can be told apart only when keys are compared whole
// and not by their beginning.
inline constexpr TextRow kTextTellSysop{"no_questions.sysop", "Please Let Your Sysop @SYSOP@ Know.",
                                        "Under the line above. @SYSOP@: the sysop's name.", "@SYSOP@"};

// --- the closing ---
inline constexpr TextRow kTextBulletinTitle{"bulletin.title", "@BBS@ LORVO TRIVIA WINNERS AS OF @DATE@",
                                            "Above the winners bulletin. @BBS@: the BBS name; @DATE@: today, "
                                            "MM-DD-YYYY.",
                                            "@BBS@ @DATE@"};
// The place may have seven digits, so the text can grow to 1 + 7 = 8 columns, within the 12
// allowed. The names start in column 15 with two spaces before them, which leaves columns 1 to 12:
// "#151" stands in columns 9 to 12.
inline constexpr TextRow kTextPlace{.key = "board.place",
                                    .text = "#@PLACE@",
                                    .context = "Before a caller's own line under a board's highest ones (the winners "
                                               "bulletin, the daily challenge's boards), left of the names' column. "
                                               "@PLACE@: his place, up to seven digits.",
                                    .markers = "@PLACE@",
                                    .most_columns = 12,
                                    .marker_columns = 7};
// Waits under the bulletin, so the winners stay on the screen until the caller has read them.
inline constexpr TextRow kTextExitPrompt{"prompt.exit", "Press Enter To Exit Lorvo Trivia!",
                                         "The prompt under the bulletin at the end of a visit."};
// Shown however the call ended, so the wording must also suit a caller whose time ran out or who
// never got a question.
inline constexpr TextRow kTextThanks{"exit.thanks", "Thanks For Playing Lorvo Trivia",
                                     "The first of the two lines the caller last sees, whatever ended the call."};
// Written in capitals like the title screen's rows; the name of the BBS is filled in as it is
// given.
inline constexpr TextRow kTextReturning{"exit.returning", "RETURNING TO @BBS@",
                                        "The second of those two lines. @BBS@: the BBS name.", "@BBS@"};

/// The game's rows, in the order the starting file lists them.
inline constexpr const TextRow* kGameTexts[] = {
    &kTextPresents,      &kTextYourSysop,     &kTextHowdy,          &kTextNewWelcome,     &kTextNewFile,
    &kTextNewDone,       &kTextNewDate,       &kTextNewNoScore,     &kTextGoodLuck,       &kTextInstruction1,
    &kTextInstruction2,  &kTextInstruction3,  &kTextInstruction4,   &kTextInstruction5,   &kTextInstruction6,
    &kTextInstruction7,  &kTextInstruction8,  &kTextInstruction9,   &kTextInstruction10,  &kTextInstruction11,
    &kTextInstruction12, &kTextInstruction13, &kTextInstruction14,  &kTextInstruction15,  &kTextInstruction16,
    &kTextInstruction17, &kTextStartPrompt,   &kTextBackWelcome,    &kTextBackLast,       &kTextBackScore,
    &kTextFirstQuestion, &kTextStanding,      &kTextMinutesLeft,    &kTextQuestionNumber, &kTextChoicePrompt,
    &kTextRight,         &kTextMissed,        &kTextContinuePrompt, &kTextOutOfTime,      &kTextNoQuestions,
    &kTextTellSysop,     &kTextBulletinTitle, &kTextPlace, &kTextExitPrompt,     &kTextThanks,         &kTextReturning,
};

/// The seventeen lines inside the instruction box, in order.
inline constexpr const TextRow* kInstructionTexts[] = {
    &kTextInstruction1,  &kTextInstruction2,  &kTextInstruction3,  &kTextInstruction4,  &kTextInstruction5,
    &kTextInstruction6,  &kTextInstruction7,  &kTextInstruction8,  &kTextInstruction9,  &kTextInstruction10,
    &kTextInstruction11, &kTextInstruction12, &kTextInstruction13, &kTextInstruction14, &kTextInstruction15,
    &kTextInstruction16, &kTextInstruction17,
};

}  // namespace game
