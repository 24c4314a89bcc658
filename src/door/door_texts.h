/*
 * Holds the wording of the door layer's messages as constant rows: a key, the text itself, an
 * explanation and, where the text has @...@ marks, a list of those marks. The rows are inline, so
 * each one is a single object in the whole program, and kDoorTexts can collect their addresses. A
 * new row has to be added to that array as well, at the place where it should be listed.
 */
#pragma once
// The door layer's own texts: the time warnings, the endings it shows the
// caller, the sysop's chat, and the status line's words (see texts.h).

#include "door/texts.h"

namespace door {

// Serves 5 and 3 minutes through its mark: 5 gives "You have 5 minutes remaining." The mark stands
// both in the text and in the last value, so the two must change together.
inline constexpr TextRow kTextWarnMinutes{"warn.minutes", "You have @MINUTES@ minutes remaining.",
                                          "The warning when 5 and when 3 minutes of the caller's time are left. "
                                          "@MINUTES@: 5 or 3.",
                                          "@MINUTES@"};
// One minute has a row of its own because the plural wording above would not fit it; the number is
// fixed, so there is no mark.
inline constexpr TextRow kTextWarnMinute{"warn.minute", "You have 1 minute remaining.",
                                         "The warning when 1 minute of the caller's time is left."};
inline constexpr TextRow kTextTimeUp{"warn.time_up", "Sorry, but your time is up!",
                                     "The caller's time has run out: the door returns him to the BBS."};
inline constexpr TextRow kTextKeyboardTime{"warn.keyboard_time", "Sorry, but your keyboard time has expired!",
                                           "The caller typed nothing for five minutes: the door returns him to the "
                                           "BBS."};
inline constexpr TextRow kTextSysopEnds{"sysop.ends_call", "Sysop requested you return to PCBoard.",
                                        "The sysop ended the call (F8)."};
// By its explanation, @TIME@ is HH:MM here but HH:MM:SS in kTextChatEnded, so one formatted time
// cannot serve both rows.
inline constexpr TextRow kTextChatStarted{"chat.started", "Sysop started chat at @TIME@",
                                          "The sysop begins a chat (F10). @TIME@: the time of day, HH:MM.", "@TIME@"};
// Two marks are listed in one string, parted by a blank.
inline constexpr TextRow kTextChatHello{"chat.hello", "Hello, @NAME@. This is @SYSOP@.",
                                        "The sysop's first words in a chat; what he types follows on the line. "
                                        "@NAME@: the caller's name; @SYSOP@: the sysop's.",
                                        "@NAME@ @SYSOP@"};
inline constexpr TextRow kTextChatEnded{"chat.ended", "Sysop ended chat at @TIME@",
                                        "The chat is over (Esc). @TIME@: the time of day, HH:MM:SS.", "@TIME@"};
// The empty string says there are no marks; it cannot be left out, since the values go by position
// and a number follows it.
inline constexpr TextRow kTextStatusLocal{"status.local", "Local",
                                          "On the sysop's status line, in place of the connect speed, when nobody is "
                                          "on the line.",
                                          "", 6};
// The text is the bare word: the brackets are not part of it.
inline constexpr TextRow kTextStatusGraphics{
    "status.graphics", "GR", "On the sysop's status line, in brackets: the caller has ANSI colour.", "", 13};
inline constexpr TextRow kTextStatusPlain{
    "status.plain", "NGR", "On the sysop's status line, in brackets: the caller has plain text.", "", 13};
inline constexpr TextRow kTextStatusTimeLeft{
    "status.time_left", "Timeleft :", "On the sysop's status line, before the caller's minutes left.", "", 12};

/// The door layer's rows, in the order the starting file lists them.
inline constexpr const TextRow* kDoorTexts[] = {
    &kTextWarnMinutes, &kTextWarnMinute,     &kTextTimeUp,      &kTextKeyboardTime,
    &kTextSysopEnds,   &kTextChatStarted,    &kTextChatHello,   &kTextChatEnded,
    &kTextStatusLocal, &kTextStatusGraphics, &kTextStatusPlain, &kTextStatusTimeLeft,
};

}  // namespace door
