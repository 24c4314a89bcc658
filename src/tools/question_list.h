#pragma once
// A question file as callers see it, for proof-reading.

#include <string>
#include <string_view>
#include <vector>

#include "game/question_file.h"

namespace tools {

/// Each question the door can show, in file order, as its lines stand on the
/// caller's 80 columns: the number line, the question and the two choice
/// lines centred as the door centres them, then the answer line a caller sees
/// after a wrong reply and the key of the right choice. Record 200 is not
/// shown; neither is a record cut short by the end of the file. Lines are in
/// code page 437, without line ends.
std::vector<std::string> ListQuestions(std::string_view question_file);

/// One question's lines as ListQuestions shows them.
std::vector<std::string> ListRecord(const game::QuestionRecord& record);

/// A text as the door centres it on 80 columns (its blanks trimmed).
std::string CentredLine(std::string text);

}  // namespace tools
