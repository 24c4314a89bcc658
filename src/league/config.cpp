/*
 * Writes a board's league settings and toss state as lines of tab-separated fields and reads them
 * back. Writer and reader share one fixed order of lines: the reader asks a LineReader for each
 * word in turn, so a line out of its place stays untaken and Finish names it as a fault. An absent
 * line leaves the struct's default, save that a league name and a board tag must be there. Faults
 * are looked at once, at the end, and then the whole object is dropped, so a value read after a
 * fault never reaches the caller.
 */
#include "league/config.h"

#include "league/fields.h"

namespace league {

namespace {

constexpr size_t kMostPath = 4096;

std::string Rules(const LeagueRules& r) {
  return JoinLine({"rules", std::to_string(r.seconds), r.speed_bonus ? "speed" : "no-speed",
                   r.streak_bonus ? "streak" : "no-streak", std::to_string(r.streak_cap)});
}

}  // namespace

Peer* LeagueConfig::FindPeer(const std::string& peer_tag) {
  for (Peer& p : peers)
    if (p.tag == peer_tag) return &p;
  return nullptr;
}

std::string ConfigText(const LeagueConfig& c) {
  // The lines stand in the order in which ReadConfigText takes them; moving one here without
  // moving its Take makes the file unreadable. Free text is escaped, since a raw tab or LF would
  // split its line.
  std::string text = JoinLine({"league", c.league}) + JoinLine({"tag", c.tag}) +
                     JoinLine({"board", EscapeField(c.board_name)}) +
                     JoinLine({"role", c.coordinator ? "coordinator" : "member"});
  // A member that has not joined yet has no such line.
  if (!c.coordinator_tag.empty()) text += JoinLine({"coordinator", c.coordinator_tag, HexOf(c.coordinator_key)});
  for (const Peer& p : c.peers) text += JoinLine({"peer", p.tag, EscapeField(p.outbox), EscapeField(p.inbox)});
  if (c.coordinator) {
    text += JoinLine({"questions", std::to_string(c.questions)}) + JoinLine({"ahead", std::to_string(c.days_ahead)}) +
            Rules(c.rules) +
            JoinLine({"season", EscapeField(c.season.name), DayText(c.season.first),
                      c.season.last ? DayText(*c.season.last) : "-"});
  }
  return text;
}

std::optional<LeagueConfig> ReadConfigText(std::string_view text, std::string& fault) {
  LineReader r(text);
  LeagueConfig c;
  if (r.Take("league", 1)) c.league = r.Text(1, kMostLeagueName);
  if (r.Take("tag", 1)) c.tag = r.Tag(1);
  if (r.Take("board", 1)) c.board_name = r.Text(1, kMostBoardName);
  if (r.Take("role", 1)) c.coordinator = r.Flag(1, "coordinator", "member");
  // Take gives false without a fault when the next line has another word, so an optional line is
  // passed over and stays for the Take after it.
  if (r.Take("coordinator", 2)) {
    c.coordinator_tag = r.Tag(1);
    c.coordinator_key = r.Key(2);
  }
  while (r.Take("peer", 3)) c.peers.push_back({r.Tag(1), r.Text(2, kMostPath), r.Text(3, kMostPath)});
  if (r.Take("questions", 1)) c.questions = static_cast<uint32_t>(r.Number(1, kMostSetQuestions));
  // The limit is checked before the cast, so nothing is cut off. 0 is accepted and means a set for
  // today only.
  if (r.Take("ahead", 1)) c.days_ahead = static_cast<uint32_t>(r.Number(1, 30));
  if (r.Take("rules", 4)) {
    c.rules.seconds = static_cast<uint32_t>(r.Number(1, 600));
    c.rules.speed_bonus = r.Flag(2, "speed", "no-speed");
    c.rules.streak_bonus = r.Flag(3, "streak", "no-streak");
    c.rules.streak_cap = static_cast<uint32_t>(r.Number(4, 100));
  }
  if (r.Take("season", 3)) {
    c.season.name = r.Text(1, 30);
    c.season.first = r.Day(2);
    c.season.last = r.OptionalDay(3);
  }
  // Fail keeps an earlier fault, so this one shows only when the lines themselves read well, as
  // with an empty file.
  if (!IsLeagueName(c.league) || c.tag.empty()) r.Fail("no league name or board tag");
  fault = r.Finish();
  if (!fault.empty()) return std::nullopt;
  return c;
}

std::optional<DayNumber> TossState::SetsSentTo(const std::string& tag) const {
  for (const auto& [who, day] : sets_sent)
    if (who == tag) return day;
  return std::nullopt;
}

// Overwrites the tag's entry or adds one, so a tag has one entry and SetsSentTo may stop at the
// first.
void TossState::SetSetsSent(const std::string& tag, DayNumber day) {
  for (auto& [who, last] : sets_sent)
    if (who == tag) {
      last = day;
      return;
    }
  sets_sent.emplace_back(tag, day);
}

std::string StateText(const TossState& s) {
  std::string text = JoinLine({"seq", std::to_string(s.next_seq)}) + JoinLine({"own-sent", std::to_string(s.own_sent)});
  // Text refuses an empty field, so an empty hash must get no line or the state could not be read
  // back.
  if (!s.standings.empty()) text += JoinLine({"standings", s.standings});
  for (const auto& [tag, day] : s.sets_sent) text += JoinLine({"sets-sent", tag, DayText(day)});
  return text;
}

std::optional<TossState> ReadStateText(std::string_view text, std::string& fault) {
  LineReader r(text);
  TossState s;
  if (r.Take("seq", 1)) s.next_seq = r.Number(1, UINT64_C(1) << 53);
  if (r.Take("own-sent", 1)) s.own_sent = r.Number(1, UINT64_C(1) << 53);
  // 16 is the length of a ShortHash, 8 bytes as hex.
  if (r.Take("standings", 1)) s.standings = r.Text(1, 16);
  while (r.Take("sets-sent", 2)) s.sets_sent.emplace_back(r.Tag(1), r.Day(2));
  fault = r.Finish();
  if (!fault.empty()) return std::nullopt;
  return s;
}

}  // namespace league
