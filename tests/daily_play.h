#pragma once
// A caller of the built door's daily challenge, as the end-to-end tests play it.

#include <string>

#include "door_process.h"

namespace testing_support {

/// The caller plays to the end of a set of `questions` with the easy questions
/// (key 1 is right): `rights` right answers first, then wrong ones; the rules
/// first for a caller who has not seen them; then `boards` screens of boards
/// before the last. At the first question he waits for `first_wait` too, when
/// given. False when a screen did not come.
bool PlayDaily(Caller& c, int questions, int rights, bool rules = true, int boards = 2,
               const std::string& first_wait = "");

}  // namespace testing_support
