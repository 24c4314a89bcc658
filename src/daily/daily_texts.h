/*
 * Gives each wording of the daily challenge a fixed key, its text, a note on where it is shown and
 * the list of the @...@ markers the text holds, all as compile-time constants. The markers in a
 * text and those in its list must agree, so a change to one goes with a change to the other. The
 * lines of the rules box are made by RulesLine, which adds the note and limits they share; the
 * other rows are written out in full. kDailyTexts gathers pointers to the rows, so a new row has
 * to be entered there too, at the place where it should be listed.
 */
#pragma once
// The daily challenge's texts, one row each (see door/texts.h); the texts it
// shares with the trivia game (the question's number line, a missed answer,
// the exit prompt, the sysop's name) are the game's rows.

#include "door/texts.h"

namespace daily {

using door::TextRow;

// --- the title and the rules ---
inline constexpr TextRow kTextPresents{"daily.presents", "@BBS@ PRESENTS THE LORVO TRIVIA DAILY CHALLENGE",
                                       "The daily challenge's title screen, under the logo. @BBS@: the BBS name.",
                                       "@BBS@"};
// The form of @DAY@ is the one DayText writes, such as 2026-11-30.
inline constexpr TextRow kTextToday{"daily.today", "TODAY'S CHALLENGE: @DAY@",
                                    "The daily challenge's title screen. @DAY@: today, YYYY-MM-DD.", "@DAY@"};
inline constexpr TextRow kTextSameForAll{"daily.same_for_all", "The Same Questions For Every Caller Today, @NAME@!",
                                         "The daily challenge's title screen. @NAME@: the caller's name.", "@NAME@"};

/// A line of the rules box: at most the box's 70 columns after its indent.
constexpr TextRow RulesLine(const char* key, const char* text, const char* markers = "") {
  // A pointer to a string literal, which lives as long as the program, so a row can keep it after
  // the function has returned.
  constexpr const char* kWhere =
      "A line of the daily challenge's rules, in a box a caller sees once a month; empty for a blank line. "
      "@QUESTIONS@: the day's questions; @SECONDS@: the seconds for each; @CAP@: the streak bonus's most "
      "(each two digits at most).";
  // The limit of 70 is meant for the line with its markers filled, two columns each:
  // "daily.rules.1" is 74 characters as written, but 65 with a number such as 10 in place of
  // @QUESTIONS@. The fields are named in the order TextRow declares them, as the language demands.
  return {.key = key,
          .text = text,
          .context = kWhere,
          .markers = markers,
          .most_columns = 70,
          .may_be_empty = true,
          .marker_columns = 2};
}
// The leading spaces are part of the text and use up columns of the box: 8 and the title's 44 make
// 52 of the 70.
inline constexpr TextRow kTextRulesTitle =
    RulesLine("daily.rules.title", "        ===(  The Lorvo Trivia Daily Challenge  )===");
inline constexpr TextRow kTextRules1 = RulesLine(
    "daily.rules.1", "Every Caller Gets The Same @QUESTIONS@ Questions Today, In The Same Order.", "@QUESTIONS@");
// MonthFile::Start holds callers to this: it writes the attempt with a score of 0 before any
// answer is scored, and returns kAlreadyPlayed for a second start on the same day.
inline constexpr TextRow kTextRules2 =
    RulesLine("daily.rules.2", "You Have One Try A Day: It Counts From The First Question On.");
// The sentence runs on into the next row. It is broken by hand to fit the box, so the two rows are
// changed together.
inline constexpr TextRow kTextRules3 =
    RulesLine("daily.rules.3", "You Have @SECONDS@ Seconds For Each Question; The Count Starts Once", "@SECONDS@");
inline constexpr TextRow kTextRules4 =
    RulesLine("daily.rules.4", "The Whole Question Has Reached You, So A Slow Line Costs Nothing.");
// The 10 is plain text with no marker to fill it, so a change to the points for an answer has to
// be made here by hand as well.
inline constexpr TextRow kTextRulesRight = RulesLine("daily.rules.right", "A Right Answer Scores 10 Points.");
// Also a fixed 10, used again as the factor in the next row, which ends this sentence.
inline constexpr TextRow kTextRulesSpeed1 =
    RulesLine("daily.rules.speed.1", "Speed Bonus: Up To 10 More, The Seconds Left On The Count");
// With 20 seconds given and 13 left, for example, 13 times 10 divided by 20 is 6.5, which is
// rounded up to 7.
inline constexpr TextRow kTextRulesSpeed2 =
    RulesLine("daily.rules.speed.2", "Times 10, Divided By @SECONDS@, Rounded Up.", "@SECONDS@");
// Only the answers before this one count: the first right answer of a streak earns nothing extra,
// the fourth earns 3 if the cap in the next row allows it.
inline constexpr TextRow kTextRulesStreak1 =
    RulesLine("daily.rules.streak.1", "Streak Bonus: 1 More For Each Right Answer In A Row Before");
inline constexpr TextRow kTextRulesStreak2 = RulesLine("daily.rules.streak.2", "This One, At Most @CAP@.", "@CAP@");
inline constexpr TextRow kTextRulesWrong = RulesLine("daily.rules.wrong", "A Wrong Answer, Or None In Time, Scores 0.");
inline constexpr TextRow kTextRulesBoards1 =
    RulesLine("daily.rules.boards.1", "Today's Board Ranks The Day's Scores; The Month's Board Adds Up");
// MonthAhead in month_file.cpp sorts this way: 60 points in 3 days stand above 60 points in 4. A
// change to that order has to be told here too.
inline constexpr TextRow kTextRulesBoards2 =
    RulesLine("daily.rules.boards.2", "Your Days (Fewer Days Played Ranks First On Equal Points).");
// Written out without RulesLine, as it stands under the box: it has neither the 70-column limit
// nor the leave to be empty.
inline constexpr TextRow kTextRulesPrompt{"daily.prompt.rules", "Press Enter To Go On!", "The prompt under the rules."};

// --- the game ---
inline constexpr TextRow kTextHolds{"daily.holds",
                                    "Today's Challenge Holds @QUESTIONS@ Questions, @SECONDS@ Seconds Each.",
                                    "Before the first question. @QUESTIONS@: the day's questions; @SECONDS@: the "
                                    "seconds for each.",
                                    "@QUESTIONS@ @SECONDS@"};
inline constexpr TextRow kTextStartPrompt{"daily.prompt.start", "Press Enter To Start Today's Challenge!",
                                          "The prompt before the first question."};
// @QUESTIONS@ is the size of the set itself, which can be less than the count asked for: a pool of
// 7 gives 7 questions when 10 are wanted.
inline constexpr TextRow kTextStanding{"daily.standing",
                                       "<<< @NAME@, Question @NUMBER@ Of @QUESTIONS@ And Your Score Is : @SCORE@  >>>",
                                       "Above each question. @NAME@: the caller's name; @NUMBER@: the question's place "
                                       "in the day's set; @QUESTIONS@: the set's questions; @SCORE@: his score.",
                                       "@NAME@ @NUMBER@ @QUESTIONS@ @SCORE@"};
// This row and the next are alternatives. The seconds are spelled out here because this caller has
// no count on the screen to read them from.
inline constexpr TextRow kTextSecondsToAnswer{"daily.seconds", "You Have @SECONDS@ Seconds To Answer!",
                                              "Above each question, for a caller whose terminal shows no count "
                                              "(plain text, a screen reader). @SECONDS@: the seconds he has.",
                                              "@SECONDS@"};
inline constexpr TextRow kTextBeatTheCount{"daily.count", "Answer Before The Count Runs Out!",
                                           "Above each question, for a caller who sees the count go down."};
inline constexpr TextRow kTextAnswerPrompt{"daily.prompt.answer", "Press The Number Of Your Choice:",
                                           "The prompt under each question's choices; the caller's key follows."};
// Put together from the three rows below. An answer worth 10 with 7 for speed and 2 for the streak
// reads "+19 Points: 10 For The Answer, 7 For Speed, 2 For The Streak".
inline constexpr TextRow kTextPoints{"daily.points", "+@POINTS@ Points: @PARTS@",
                                     "A right answer. @POINTS@: what it earned; @PARTS@: the lines below, after one "
                                     "another with commas.",
                                     "@POINTS@ @PARTS@"};
// This part and the two after it carry no comma or full stop of their own, since they are joined
// with commas inside the line above.
inline constexpr TextRow kTextPointsAnswer{"daily.points.answer", "@POINTS@ For The Answer",
                                           "A part of the line above: the points for the answer.", "@POINTS@"};
inline constexpr TextRow kTextPointsSpeed{"daily.points.speed", "@POINTS@ For Speed",
                                          "A part of the line above: the speed bonus.", "@POINTS@"};
inline constexpr TextRow kTextPointsStreak{"daily.points.streak", "@POINTS@ For The Streak",
                                           "A part of the line above: the streak bonus.", "@POINTS@"};
inline constexpr TextRow kTextTooLate{"daily.too_late", "Sorry, Your Time Is Up!",
                                      "The count ran out before an answer, for a second before the right one is "
                                      "shown."};
// Not for the last question, whose result is followed by the next row's prompt instead.
inline constexpr TextRow kTextNextPrompt{"daily.prompt.next", "Press Enter For The Next Question!",
                                         "The prompt under a question's result."};
// It names only the boards, not the game, so that it also suits a caller who has answered nothing
// in this visit.
inline constexpr TextRow kTextBoardsPrompt{"daily.prompt.boards", "Press Enter To See Today's Boards!",
                                           "The prompt under the last question's result, and under the result of a "
                                           "caller who played today already."};

// --- a second entry of the day, and what keeps the game from being played ---
inline constexpr TextRow kTextPlayedAlready{"daily.played", "You Have Played Today's Challenge, @NAME@!",
                                            "A caller who played today already. @NAME@: his name.", "@NAME@"};
// For an attempt the month's file holds as Attempt::kFinished; one still held as kStarted takes
// the next row.
inline constexpr TextRow kTextScoreToday{"daily.score", "Your Score Today Is @SCORE@.",
                                         "His score of today's finished game.", "@SCORE@"};
// The score is the one last kept by MonthFile::Record without marking the game finished, or the 0
// that MonthFile::Start put there if nothing was recorded since.
inline constexpr TextRow kTextScoreSoFar{"daily.score_so_far", "Your Score So Far Today Is @SCORE@.",
                                         "His score of today's game, left before its end.", "@SCORE@"};
// Shown under either of the two scores above, so its wording has to suit a finished game and one
// that was left.
inline constexpr TextRow kTextOneTry{"daily.one_try", "One Try A Day: Come Back Tomorrow For A New Set!",
                                     "Under his score."};
inline constexpr TextRow kTextResultsUnread{"daily.cannot.read", "Sorry, Today's Results Cannot Be Read Just Now!",
                                            "The month's results file cannot be read: the caller goes back to the "
                                            "BBS."};
// The case in which DailySet::For returns no questions, as it does when no record of the question
// file may go into the pool.
inline constexpr TextRow kTextNoSet{"daily.cannot.no_set", "Sorry, There Are No Questions For Today's Challenge!",
                                    "The question file gives no set for today: the caller goes back to the BBS."};
// Without a record of the attempt nothing would stop a second try on the same day, so the game is
// not played. One such case is MonthFile::Start returning kNoRoom, when the table can grow no
// further and has no record free.
inline constexpr TextRow kTextNotRecorded{"daily.cannot.record",
                                          "Sorry, Today's Challenge Cannot Be Recorded Just Now!",
                                          "The attempt cannot be written to the month's results file: the caller goes "
                                          "back to the BBS."};

// --- the boards ---
inline constexpr TextRow kTextTodaysBoard{"daily.board.today", "@BBS@ DAILY CHALLENGE @DAY@: TODAY'S TOP 10",
                                          "Above today's board. @BBS@: the BBS name; @DAY@: today, YYYY-MM-DD.",
                                          "@BBS@ @DAY@"};
// Places on a month's board are simply the order of its lines, so players with equal points and
// days still get different numbers; on today's board equal scores share a place.
inline constexpr TextRow kTextMonthsBoard{"daily.board.month", "@BBS@ THIS MONTH'S TOP 10 (@MONTH@)",
                                          "Above this month's board. @BBS@: the BBS name; @MONTH@: YYYY-MM.",
                                          "@BBS@ @MONTH@"};
// The month is the one MonthBefore gives: during January 2027 this reads 2026-12.
inline constexpr TextRow kTextLastMonthsBoard{"daily.board.last_month", "@BBS@ LAST MONTH'S TOP 10 (@MONTH@)",
                                              "Above last month's board. @BBS@: the BBS name; @MONTH@: YYYY-MM.",
                                              "@BBS@ @MONTH@"};
// A month without a results file comes to the same thing: MonthFile::ReadMonthBoard then returns
// an empty board and no error.
inline constexpr TextRow kTextNoScores{"daily.board.empty", "No Scores Yet.", "A board nobody has a score on."};
// Never needed for 0 days: MonthFile::Start counts the day before it puts the player on the
// month's board. The single day has its own row because a marker cannot change "Days" to "Day".
inline constexpr TextRow kTextDays{"daily.board.days", "(@DAYS@ Days)",
                                   "After a score on a month's board. @DAYS@: the days played, 2 or more.", "@DAYS@"};
inline constexpr TextRow kTextOneDay{"daily.board.one_day", "(1 Day)", "After a score on a month's board: one day."};
// Everyone who has started today is counted, with a game still unfinished too, since
// MonthFile::Start enters each player under the score 0. One player alone takes the next row,
// again for the sake of the plural.
inline constexpr TextRow kTextPlayers{"daily.board.players", "@PLAYERS@ Players Today.",
                                      "Under today's board. @PLAYERS@: today's players, 0 or 2 or more.", "@PLAYERS@"};
inline constexpr TextRow kTextOnePlayer{"daily.board.one_player", "1 Player Today.",
                                        "Under today's board: one player."};
inline constexpr TextRow kTextMorePrompt{"daily.prompt.more", "Press Enter To See More!",
                                         "The prompt under today's and this month's boards."};

/// The daily challenge's rows, in the order the starting file lists them.
inline constexpr const TextRow* kDailyTexts[] = {
    &kTextPresents,        &kTextToday,        &kTextSameForAll,   &kTextRulesTitle,  &kTextRules1,
    &kTextRules2,          &kTextRules3,       &kTextRules4,       &kTextRulesRight,  &kTextRulesSpeed1,
    &kTextRulesSpeed2,     &kTextRulesStreak1, &kTextRulesStreak2, &kTextRulesWrong,  &kTextRulesBoards1,
    &kTextRulesBoards2,    &kTextRulesPrompt,  &kTextHolds,        &kTextStartPrompt, &kTextStanding,
    &kTextSecondsToAnswer, &kTextBeatTheCount, &kTextAnswerPrompt, &kTextPoints,      &kTextPointsAnswer,
    &kTextPointsSpeed,     &kTextPointsStreak, &kTextTooLate,      &kTextNextPrompt,  &kTextBoardsPrompt,
    &kTextPlayedAlready,   &kTextScoreToday,   &kTextScoreSoFar,   &kTextOneTry,      &kTextResultsUnread,
    &kTextNoSet,           &kTextNotRecorded,  &kTextTodaysBoard,  &kTextMonthsBoard, &kTextLastMonthsBoard,
    &kTextNoScores,        &kTextDays,         &kTextOneDay,       &kTextPlayers,     &kTextOnePlayer,
    &kTextMorePrompt,
};

}  // namespace daily
