/*
 * Writes and strictly reads back the bodies for join requests, member lists, question sets,
 * results and standings. Each writer builds its lines with JoinLine, and the matching reader takes
 * them in the same order through a LineReader. A reader does not return at a bad field: it notes
 * the trouble with Fail and carries on, and Outcome decides at the end whether the caller gets the
 * value or a fault. Field positions, field counts and flag words are repeated in writer and
 * reader, so a change to one needs the same change in the other.
 */
#include "league/bodies.h"

#include <algorithm>

#include "daily/scoring.h"
#include "daily/settings.h"
#include "league/fields.h"
#include "league/keys.h"

namespace league {

namespace {

/// The longest line of a question, and of a season's name.
constexpr size_t kMostQuestionLine = 200;
constexpr size_t kMostSeasonName = 30;

// Ends every reading. The fault is overwritten either way: left empty when a value is returned,
// filled when none is, so a message from an earlier call cannot linger.
template <typename T>
std::optional<T> Outcome(LineReader& reader, T value, std::string& fault) {
  fault = reader.Finish();
  if (!fault.empty()) return std::nullopt;
  return value;
}

std::string Flag(bool on, const char* yes, const char* no) { return on ? yes : no; }

// The part word is not counted as a field: place is field 1 and days field 6, the numbers
// ReadStandingLines uses. The player's name is free text and so is escaped.
std::string StandingLineText(const char* part, const StandingLine& l) {
  return JoinLine({part, std::to_string(l.place), l.board, EscapeField(l.player), std::to_string(l.score),
                   std::to_string(l.right), std::to_string(l.days)});
}

/// The lines of one part of the standings: places from 1 that never fall, at most kMostStandingLines.
void ReadStandingLines(LineReader& reader, const char* part, std::vector<StandingLine>& lines) {
  while (reader.Take(part, 6)) {
    StandingLine l;
    l.place = reader.Number(1, kMostStandingLines);
    l.board = reader.Tag(2);
    l.player = reader.Text(3, kMostPlayerName, false);
    l.score = static_cast<uint32_t>(reader.Number(4, kMostTotal));
    l.right = static_cast<uint32_t>(reader.Number(5, kMostTotal));
    l.days = static_cast<uint32_t>(reader.Number(6, 100000));
    // Number is given only an upper bound, so place 0 has to be caught here. Equal places are
    // ties: 1, 2, 2, 4 passes, while 1, 3, 2 fails at the last line. The test runs before the
    // push, so back() is the previous line and a full list refuses one more.
    if (l.place < 1 || (!lines.empty() && l.place < lines.back().place) || lines.size() >= kMostStandingLines)
      reader.Fail("standings out of order");
    lines.push_back(std::move(l));
  }
}

}  // namespace

// The key is raw bytes, which could include a tab or a line break; as hex it cannot split the
// line.
std::string JoinBody(const JoinRequest& join) {
  return JoinLine({"board", EscapeField(join.board_name)}) + JoinLine({"key", HexOf(join.public_key)});
}

std::optional<JoinRequest> ReadJoinBody(std::string_view body, std::string& fault) {
  LineReader reader(body);
  JoinRequest join;
  if (reader.Take("board", 1)) join.board_name = reader.Text(1, kMostBoardName);
  if (reader.Take("key", 1)) join.public_key = reader.Key(1);
  // Also catches a body without a key line, where public_key was never filled.
  if (join.public_key.empty()) reader.Fail("no key");
  return Outcome(reader, join, fault);
}

// Finds removed members too, so a caller who cares must look at `active`. The pointer leads into
// `members` and holds only until that vector changes or goes away.
const Member* MemberList::Find(std::string_view tag) const {
  for (const Member& m : members)
    if (m.tag == tag) return &m;
  return nullptr;
}

// Members are written in the order they stand. ReadMembersBody insists on rising tags, so the list
// must already be sorted, with no tag twice.
std::string MembersBody(const MemberList& list) {
  std::string body = JoinLine({"coordinator", list.coordinator, HexOf(list.coordinator_key)});
  for (const Member& m : list.members)
    body += JoinLine({"member", m.tag, HexOf(m.public_key), Flag(m.active, "active", "removed"),
                      std::to_string(m.since), EscapeField(m.board_name)});
  return body;
}

std::optional<MemberList> ReadMembersBody(std::string_view body, std::string& fault) {
  LineReader reader(body);
  MemberList list;
  if (reader.Take("coordinator", 2)) {
    list.coordinator = reader.Tag(1);
    list.coordinator_key = reader.Key(2);
  } else {
    reader.Fail("no coordinator");
  }
  while (reader.Take("member", 5)) {
    Member m;
    m.tag = reader.Tag(1);
    m.public_key = reader.Key(2);
    m.active = reader.Flag(3, "active", "removed");
    m.since = static_cast<int64_t>(reader.Number(4, UINT64_C(253402300799)));
    m.board_name = reader.Text(5, kMostBoardName);
    // Demanding that each tag be greater than the one before finds duplicates without a search: A,
    // C, B fails at B, and A, A fails at the second A.
    if (!list.members.empty() && m.tag <= list.members.back().tag) reader.Fail("members out of order or twice");
    if (list.members.size() >= kMostMembers) reader.Fail("more members than a league has");
    list.members.push_back(std::move(m));
  }
  return Outcome(reader, std::move(list), fault);
}

// The rules go first because ReadSetBody looks for them before any question.
std::string SetBody(const DaySet& set) {
  const LeagueRules& r = set.rules;
  std::string body = JoinLine({"rules", std::to_string(r.seconds), Flag(r.speed_bonus, "speed", "no-speed"),
                               Flag(r.streak_bonus, "streak", "no-streak"), std::to_string(r.streak_cap)});
  for (const game::QuestionRecord& q : set.questions)
    body += JoinLine({"question", EscapeField(q.numberLine), EscapeField(q.questionText), EscapeField(q.choiceLine1),
                      EscapeField(q.choiceLine2), EscapeField(q.answerText), EscapeField(q.correctKey)});
  return body;
}

std::optional<DaySet> ReadSetBody(std::string_view body, std::string& fault) {
  LineReader reader(body);
  DaySet set;
  if (reader.Take("rules", 4)) {
    set.rules.seconds = static_cast<uint32_t>(reader.Number(1, daily::kMostSeconds));
    set.rules.speed_bonus = reader.Flag(2, "speed", "no-speed");
    set.rules.streak_bonus = reader.Flag(3, "streak", "no-streak");
    set.rules.streak_cap = static_cast<uint32_t>(reader.Number(4, daily::kMostStreakCap));
    // The upper limit was given to Number above; the lower one needs its own check.
    if (set.rules.seconds < daily::kFewestSeconds) reader.Fail("too little time to answer");
  } else {
    reader.Fail("no rules");
  }
  while (reader.Take("question", 6)) {
    game::QuestionRecord q;
    q.numberLine = reader.Text(1, kMostQuestionLine);
    q.questionText = reader.Text(2, kMostQuestionLine);
    q.choiceLine1 = reader.Text(3, kMostQuestionLine);
    q.choiceLine2 = reader.Text(4, kMostQuestionLine);
    q.answerText = reader.Text(5, kMostQuestionLine);
    q.correctKey = reader.Text(6, 1);
    // This compares text, not numbers. An empty key sorts before "1" and is refused, but "12"
    // would lie between "1" and "4"; the one-character limit on the field above is what rules that
    // out.
    if (q.correctKey < "1" || q.correctKey > "4") reader.Fail("a key of the right choice other than 1 to 4");
    if (set.questions.size() >= kMostSetQuestions) reader.Fail("more questions than a set holds");
    set.questions.push_back(std::move(q));
  }
  if (set.questions.empty()) reader.Fail("no questions");
  return Outcome(reader, std::move(set), fault);
}

// With a board, its tag goes in straight after the word "result" and moves every later field up by
// one; ReadResultLines must be called with the same `with_board` to find them.
std::string ResultLines(const std::vector<Result>& results, bool with_board) {
  std::string body;
  for (const Result& r : results) {
    std::vector<std::string> fields = {"result"};
    if (with_board) fields.push_back(r.board);
    for (std::string field : {DayText(r.day), EscapeField(r.player), std::to_string(r.score), std::to_string(r.right),
                              std::to_string(r.seconds), Flag(r.finished, "finished", "started"), std::to_string(r.rev),
                              std::to_string(r.at)})
      fields.push_back(std::move(field));
    body += JoinLine(fields);
  }
  return body;
}

std::optional<std::vector<Result>> ReadResultLines(std::string_view body, bool with_board, const std::string& from,
                                                   std::string& fault) {
  LineReader reader(body);
  std::vector<Result> results;
  // Without a board a line has 8 fields and the day is field 1; with one it has 9 and the day is
  // field 2.
  const size_t b = with_board ? 1 : 0;  // where the fields after the board start
  while (reader.Take("result", 8 + b)) {
    Result r;
    // A line without a board names no sender, so the caller's `from` goes into every record as
    // given.
    r.board = with_board ? reader.Tag(1) : from;
    r.day = reader.Day(1 + b);
    r.player = reader.Text(2 + b, kMostPlayerName, false);
    r.score = static_cast<uint32_t>(reader.Number(3 + b, kMostDayScore));
    r.right = static_cast<uint32_t>(reader.Number(4 + b, kMostSetQuestions));
    r.seconds = static_cast<uint32_t>(reader.Number(5 + b, 86400));
    r.finished = reader.Flag(6 + b, "finished", "started");
    r.rev = reader.Number(7 + b, UINT64_C(1) << 53);
    r.at = static_cast<int64_t>(reader.Number(8 + b, UINT64_C(253402300799)));
    if (!IsShownName(r.player, kMostPlayerName)) reader.Fail("a player without a name");
    results.push_back(std::move(r));
  }
  return Outcome(reader, std::move(results), fault);
}

// An open season is written with "-" for its last day, which keeps the line at three fields. The
// day of the standings is not in the body, so ReadStandingsBody has to be told it.
std::string StandingsBody(const Standings& s) {
  std::string body = JoinLine(
      {"season", EscapeField(s.season.name), DayText(s.season.first), s.season.last ? DayText(*s.season.last) : "-"});
  for (const StandingLine& l : s.today) body += StandingLineText("today", l);
  for (const StandingLine& l : s.month) body += StandingLineText("month", l);
  for (const StandingLine& l : s.season_lines) body += StandingLineText("total", l);
  return body;
}

std::optional<Standings> ReadStandingsBody(std::string_view body, DayNumber day, std::string& fault) {
  LineReader reader(body);
  Standings s;
  s.day = day;
  if (reader.Take("season", 3)) {
    s.season.name = reader.Text(1, kMostSeasonName);
    s.season.first = reader.Day(2);
    s.season.last = reader.OptionalDay(3);
    // A season of a single day, with first and last equal, is accepted.
    if (s.season.last && *s.season.last < s.season.first) reader.Fail("a season that ends before it starts");
  } else {
    reader.Fail("no season");
  }
  // The parts must come in the order StandingsBody writes them. Each may have no lines at all, and
  // each fills its own list, so places and the limit on lines start afresh.
  ReadStandingLines(reader, "today", s.today);
  ReadStandingLines(reader, "month", s.month);
  ReadStandingLines(reader, "total", s.season_lines);
  return Outcome(reader, std::move(s), fault);
}

}  // namespace league
