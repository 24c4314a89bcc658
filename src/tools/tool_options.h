#pragma once
// Options that several of the tool's commands take, one row each: an
// option's name means one thing across the tool.

#include "host/options.h"

namespace tools {

inline constexpr host::Option kOutputOption{"output", 'o', "FILE",
                                            "replace FILE atomically, instead of writing to stdout"};
inline constexpr host::Option kJsonOption{"json", 0, nullptr, "as JSON (UTF-8)"};
inline constexpr host::Option kHtmlOption{"html", 0, nullptr,
                                          "as a static web page (UTF-8, no script, readable on a phone)"};
inline constexpr host::Option kAnsiOption{"ansi", 0, nullptr, "as an ANSI bulletin file a board shows from a menu"};
inline constexpr host::Option kZoneOption{"zone", 0, "TZ", "the time zone the door's daily challenge turns the day in"};
inline constexpr host::Option kQuestionsOption{"questions", 0, "N", "the questions of a day's set, 5 to 20"};

}  // namespace tools
