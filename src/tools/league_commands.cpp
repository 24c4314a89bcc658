/*
 * Each sub-command is a function that checks its words and options, builds a Running and hands the
 * work to one method of league::League, whose result becomes its own. The word check comes first,
 * because Running takes the league's name from the first word without looking whether there is
 * one. Faults in the call are answered through call.Fault before the league is asked to change
 * anything. The standings take another way: they are read, laid out as a Page and written in the
 * form asked for. The table at the end ties names, options and functions together.
 */
#include "tools/league_commands.h"

#include <cstdlib>
#include <ostream>

#include "daily/day.h"
#include "daily/scoring.h"
#include "host/sysop_log.h"
#include "host/utf8_locale.h"
#include "league/league.h"
#include "pc/clock.h"
#include "pc/file_system.h"
#include "tools/sysop_commands.h"
#include "tools/tool_options.h"
#include "pc/utf8_text.h"

namespace tools {

namespace {

using host::LongForm;
using host::Option;

// The defaults these texts promise are filled in by the functions below: Init puts the tag for a
// missing --board, and Season the name 1.
constexpr Option kTag{"tag", 0, "TAG", "this board's tag: 2 to 8 capital letters and digits"};
constexpr Option kBoard{"board", 0, "NAME", "this board's name, as the league shows it (default: its tag)"};
constexpr Option kCoordinator{"coordinator", 0, nullptr, "this board is the league's coordinator"};
constexpr Option kCoordinatorKey{"coordinator-key", 0, "HEX",
                                 "the coordinator's public key, 64 hex digits, as its sysop published it"};
constexpr Option kKey{"key", 0, "HEX", "the board's public key, 64 hex digits, as its sysop gave it"};
constexpr Option kOutbox{"outbox", 0, "DIR", "the mailer's outbound box for the other board (binkd's obox)"};
constexpr Option kInbox{"inbox", 0, "DIR", "where the mailer puts what comes from it (binkd's ibox)"};
constexpr Option kSeasonName{"name", 0, "SEASON", "the season's name (default: 1)"};
constexpr Option kFrom{"from", 0, "YYYY-MM-DD", "the season's first day"};
constexpr Option kTo{"to", 0, "YYYY-MM-DD", "the season's last day (default: open)"};
constexpr Option kLogFile{"log", 0, "FILE", "the sysop's messages go to FILE (default: LORVO_LOG, else stderr)"};

const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};

// Months count from 1 and the array from 0, so a day in March takes kMonths[2].
std::string MonthTitle(league::DayNumber day) {
  daily::Day civil = league::DayOf(day);
  return std::string(kMonths[civil.month - 1]) + " " + std::to_string(civil.year);
}

// The cells stand in the order of Columns and must change with it. The last one is the right
// answers or the days played, so both functions need the same `with_right` for one table.
std::vector<std::vector<std::string>> Rows(const std::vector<league::StandingLine>& lines, bool with_right) {
  std::vector<std::vector<std::string>> rows;
  for (const league::StandingLine& l : lines)
    rows.push_back({std::to_string(l.place), l.player, l.board, std::to_string(l.score),
                    std::to_string(with_right ? l.right : l.days)});
  return rows;
}

std::vector<PageColumn> Columns(bool with_right) {
  return {{"#", "place", true},
          {"Player", "player", false},
          {"Board", "board", false},
          {"Score", "score", true},
          with_right ? PageColumn{"Right", "right", true} : PageColumn{"Days", "days", true}};
}

// An option left out and one given an empty value look the same to the callers: both count as
// missing.
std::string Value(const Invocation& call, const Option& option) {
  const std::string* value = call.options.Value(option);
  return value ? *value : std::string();
}

/// A sub-command at work: the sysop's messages and the league's folder.
struct Running {
  // The log goes to --log, or to LORVO_LOG when --log is missing or empty, or is given an empty
  // name when neither is there. The log and the files are declared before the league so that they
  // exist when it is built and outlive it. The two callbacks hold a reference to `call` and this
  // object's address, so a Running must stay where it was built and not outlive the call.
  explicit Running(const Invocation& call)
      : log({Value(call, kLogFile).empty() && std::getenv("LORVO_LOG") ? std::getenv("LORVO_LOG")
                                                                       : Value(call, kLogFile),
             false, DoorDirectoryOf(call) + "/lorvo.log"}),
        // The lines carry names other boards sent: told without what a terminal would act on.
        league(files, DoorDirectoryOf(call), call.words[0],
               {[&call](const std::string& line) { call.out << pc::ShownText(line) << "\n"; },
                [this](const std::string& line) { log.Write(pc::ShownText(line)); }}) {}
  host::SysopLog log;
  pc::HostFileSystem files;
  league::League league;
};

/// The moment the command runs at: the real time, and today in --zone or by the local date.
league::Moment MomentOf(const Invocation& call) {
  pc::HostClock clock;
  const std::string zone = Value(call, kZoneOption);
  // With --zone the day is worked out from this same reading, so that seconds and day agree even
  // around midnight.
  int64_t now = clock.RealSeconds();
  return {now, league::NumberOf(zone.empty() ? daily::Today(clock, "") : daily::DayInZone(now, zone))};
}

/// The words a sub-command wants, and --zone known; a fault, or empty.
std::string WordsFault(const Invocation& call, size_t fewest, const char* what) {
  // A wrong zone is told before missing words, and by every sub-command, even one that goes on to
  // use no moment.
  const std::string zone = Value(call, kZoneOption);
  if (!zone.empty() && !daily::ZoneKnown(zone)) return "no such time zone " + zone;
  // The last command on the path is the sub-command itself: admit with one word gives "admit wants
  // the league's name and the board's tag".
  if (call.words.size() < fewest) return std::string(call.path.back()->name) + " wants " + what;
  return {};
}

// A macro, since the return has to leave the sub-command itself; it expects the invocation to be
// named `call`.
#define LEAGUE_WORDS(fewest, what) \
  if (std::string fault = WordsFault(call, fewest, what); !fault.empty()) return call.Fault(fault)

int Init(const Invocation& call) {
  LEAGUE_WORDS(1, "the league's name");
  const std::string tag = Value(call, kTag), board = Value(call, kBoard), questions = Value(call, kQuestionsOption);
  if (tag.empty()) return call.Fault("init wants this board's " + LongForm(kTag));
  // Stays 0 without --questions, and the league is then given 0 as the number.
  unsigned long long count = 0;
  if (!questions.empty()) {
    if (!call.options.Has(kCoordinator))
      return call.Fault(LongForm(kQuestionsOption) + " is the coordinator's, for the league's sets");
    // Both bounds are allowed. The message spells them out as figures, so it has to change along
    // with the constants.
    if (!WholeNumber(questions, count) || count < static_cast<unsigned>(daily::kFewestQuestions) ||
        count > static_cast<unsigned>(daily::kMostQuestions))
      return call.Fault(LongForm(kQuestionsOption) + " wants a number from 5 to 20");
  }
  Running r(call);
  return r.league.Init(tag, board.empty() ? tag : board, call.options.Has(kCoordinator), MomentOf(call),
                       static_cast<int>(count));
}

int Join(const Invocation& call) {
  LEAGUE_WORDS(2, "the league's name and the coordinator's tag");
  // The first option missing, in this order, is the one named; the others are not told in the same
  // run.
  for (const Option* option : {&kCoordinatorKey, &kOutbox, &kInbox})
    if (Value(call, *option).empty()) return call.Fault("join wants " + LongForm(*option));
  Running r(call);
  return r.league.Join(call.words[1], Value(call, kCoordinatorKey), Value(call, kOutbox), Value(call, kInbox),
                       MomentOf(call));
}

int Peer(const Invocation& call) {
  LEAGUE_WORDS(2, "the league's name and the board's tag");
  for (const Option* option : {&kOutbox, &kInbox})
    if (Value(call, *option).empty()) return call.Fault("peer wants " + LongForm(*option));
  Running r(call);
  return r.league.SetPeer({call.words[1], Value(call, kOutbox), Value(call, kInbox)});
}

int Admit(const Invocation& call) {
  LEAGUE_WORDS(2, "the league's name and the board's tag");
  if (Value(call, kKey).empty()) return call.Fault("admit wants the board's " + LongForm(kKey));
  Running r(call);
  return r.league.Admit(call.words[1], Value(call, kKey), MomentOf(call));
}

int Remove(const Invocation& call) {
  LEAGUE_WORDS(2, "the league's name and the member's tag");
  Running r(call);
  return r.league.Remove(call.words[1], MomentOf(call));
}

// Shows the season when none of its three options has a value, and sets it otherwise. One option
// is enough to mean setting, so --name alone does not show the season but goes on to the check of
// --from.
int Season(const Invocation& call) {
  LEAGUE_WORDS(1, "the league's name");
  const std::string name = Value(call, kSeasonName), from = Value(call, kFrom), to = Value(call, kTo);
  Running r(call);
  if (name.empty() && from.empty() && to.empty()) {
    std::string fault;
    std::optional<league::LeagueConfig> config = r.league.ReadConfig(fault);
    // The comma runs the output first and then yields 1, the value returned.
    if (!config) return call.err << "lorvo-sysop: league " << call.words[0] << ": " << fault << "\n", 1;
    const league::Season& s = config->season;
    call.out << "Season " << s.name << " from " << league::DayText(s.first)
             << (s.last ? " to " + league::DayText(*s.last) : ", open") << "\n";
    return 0;
  }
  // Built from the options alone, without reading the season set before: a call with only a new
  // --to and --from names the season 1, whatever it was called.
  league::Season season;
  season.name = name.empty() ? "1" : name;
  std::optional<league::DayNumber> first = league::ParseDay(from);
  if (!first) return call.Fault("season wants " + LongForm(kFrom) + " YYYY-MM-DD");
  season.first = *first;
  if (!to.empty()) {
    season.last = league::ParseDay(to);
    // A day that cannot be read leaves `last` empty, which elsewhere means an open season, so it
    // has to be stopped here. The last day may equal the first, for a season of one day.
    if (!season.last || *season.last < season.first)
      return call.Fault(LongForm(kTo) + " wants a day from " + LongForm(kFrom) + " on, YYYY-MM-DD");
  }
  // Tabs and line ends are refused separately, on top of what IsShownName asks of a name of up to
  // 30.
  if (!league::IsShownName(season.name, 30) || season.name.find_first_of("\t\n\r") != std::string::npos)
    return call.Fault("a season's name is 1 to 30 characters");
  return r.league.SetSeason(season);
}

int Toss(const Invocation& call) {
  LEAGUE_WORDS(1, "the league's name");
  Running r(call);
  return r.league.Toss(MomentOf(call));
}

int Resend(const Invocation& call) {
  LEAGUE_WORDS(1, "the league's name");
  Running r(call);
  // Without a tag the league gets an empty one.
  return r.league.Resend(call.words.size() > 1 ? call.words[1] : std::string(), MomentOf(call));
}

int Show(const Invocation& call) {
  LEAGUE_WORDS(1, "the league's name");
  Running r(call);
  return r.league.Show(MomentOf(call));
}

// Shows standings already stored and passes no moment on: the day on the page is the one they
// carry. When they cannot be read, the reason goes to the error stream and the result is 1.
int StandingsCommand(const Invocation& call) {
  LEAGUE_WORDS(1, "the league's name");
  const bool ansi = call.options.Has(kAnsiOption), json = call.options.Has(kJsonOption),
             html = call.options.Has(kHtmlOption);
  // Each flag counts as 0 or 1, so two together make 2 and are refused; none at all is allowed.
  if (ansi + json + html > 1)
    return call.Fault("standings takes one of " + LongForm(kAnsiOption) + ", " + LongForm(kJsonOption) + " and " +
                      LongForm(kHtmlOption));
  Running r(call);
  std::string fault;
  std::optional<league::Standings> standings = r.league.ReadStandings(fault);
  if (!standings) {
    call.err << "lorvo-sysop: league " << call.words[0] << ": no standings yet (" << fault << ")\n";
    return 1;
  }
  return WritePage(RenderPage(StandingsPage(call.words[0], *standings), FormOf(ansi, json, html), host::Utf8Locale()),
                   Value(call, kOutputOption), call.out, call.err);
}

#undef LEAGUE_WORDS

constexpr const Option* kInitOptions[] = {&kTag, &kBoard, &kCoordinator, &kQuestionsOption};
constexpr const Option* kJoinOptions[] = {&kCoordinatorKey, &kOutbox, &kInbox};
constexpr const Option* kPeerOptions[] = {&kOutbox, &kInbox};
constexpr const Option* kAdmitOptions[] = {&kKey};
constexpr const Option* kSeasonOptions[] = {&kSeasonName, &kFrom, &kTo};
constexpr const Option* kStandingsOptions[] = {&kAnsiOption, &kJsonOption, &kHtmlOption, &kOutputOption};

}  // namespace

// Only today's table has the column of right answers; those of the month and the season have the
// days played instead. The month's title comes from the day of the standings, not from the clock,
// so old standings keep their own month. A season without a last day simply ends the subtitle
// after its first.
Page StandingsPage(const std::string& league_name, const league::Standings& s) {
  Page page;
  page.title = league_name + " league standings";
  page.subtitle = "As of " + league::DayText(s.day) + ". Season " + s.season.name + " from " +
                  league::DayText(s.season.first) + (s.season.last ? " to " + league::DayText(*s.season.last) : "") +
                  ".";
  page.facts = {{"league", league_name}, {"day", league::DayText(s.day)}, {"season", s.season.name}};
  page.tables = {
      {"Today, " + league::DayText(s.day), Columns(true), Rows(s.today, true), "Nobody has played today yet.", "today"},
      {MonthTitle(s.day), Columns(false), Rows(s.month, false), "Nobody has played this month yet.", "month"},
      {"Season " + s.season.name, Columns(false), Rows(s.season_lines, false), "Nobody has played this season yet.",
       "season"},
  };
  return page;
}

// Const objects like this one and the table below are visible to other sources only because the
// header declares them extern; the sizes must match those given there.
const host::Option* const kLeagueOptions[2] = {&kZoneOption, &kLogFile};

// The number that ends a row is not the fewest words wanted: resend has 2 here, while its function
// asks for 1 and takes the tag when it is there. The fewest are checked in each function by
// LEAGUE_WORDS, so a change in a command's words concerns both places.
const Command kLeagueCommands[10] = {
    {"init", "NAME", "the league's folder and this board's signing key pair", kInitOptions, Init, 1},
    {"join", "NAME HUB", "a member's: pins the coordinator's key, sets the boxes, sends the join request", kJoinOptions,
     Join, 2},
    {"peer", "NAME TAG", "the coordinator's: the mailer's boxes for a board", kPeerOptions, Peer, 2},
    {"admit", "NAME TAG", "the coordinator's: admits a board with the key its sysop gave", kAdmitOptions, Admit, 2},
    {"remove", "NAME TAG", "the coordinator's: removes a member; its files are refused from then on", {}, Remove, 2},
    {"season", "NAME", "the coordinator's: the season the standings add up, or the one set", kSeasonOptions, Season, 1},
    {"toss",
     "NAME",
     "takes what the mailer brought and sends what is due; a second run does nothing more",
     {},
     Toss,
     1},
    {"resend", "NAME [TAG]", "sends again what a board may have missed", {}, Resend, 2},
    {"show",
     "NAME",
     "the settings, the boxes, the members, the join requests and the sets this board has",
     {},
     Show,
     1},
    {"standings", "NAME", "the standings as text, an ANSI bulletin, JSON or a static web page", kStandingsOptions,
     StandingsCommand, 1},
};

}  // namespace tools
