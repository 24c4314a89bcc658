/*
 * Gives the sysop four commands on the daily challenge's month files: show the boards, list a
 * day's questions, remove a player, and write a month as CSV. Each command's entry function goes
 * through WithContext, which settles the day and month, opens the door's directory and passes a
 * Context to the function that does the work. Results are read and changed through
 * daily::MonthFile, whose error codes end the command with status 1, while a fault in the command
 * line goes to Invocation::Fault and gives 2. The tables at the end tie names, options and
 * functions together.
 */
#include "tools/daily_tool.h"

#include <optional>
#include <ostream>

#include "daily/daily_set.h"
#include "daily/day.h"
#include "daily/month_file.h"
#include "daily/settings.h"
#include "game/bulletin.h"
#include "game/trivia.h"
#include "host/utf8_locale.h"
#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/text.h"
#include "tools/board_page.h"
#include "tools/sysop_commands.h"
#include "tools/tool_options.h"

namespace tools {

namespace {

using host::LongForm;
using host::Option;

// A reference and not a copy: options are matched by address, so the table and the look-ups must
// share the one object.
constexpr const Option& kZone = kZoneOption;
constexpr Option kDay{"day", 0, "YYYY-MM-DD", "the day, else today"};
constexpr Option kMonth{"month", 0, "YYYY-MM", "the month, else the day's"};
constexpr Option kKeyFile{"key-file", 0, "FILE", "the key file the door's daily challenge reads"};
constexpr const Option& kQuestions = kQuestionsOption;

/// What a daily sub-command works on.
struct Context {
  // The call and the streams are references, so a Context must not outlive the command it was made
  // for.
  const Invocation& call;
  pc::DosFiles files;
  daily::Day day;
  daily::Month month;
  bool utf8;
  std::ostream& out;
  std::ostream& err;
  std::string Name(const std::string& name) const { return pc::Cp437ToDisplay(game::ShownName(name), utf8); }
};

/// The day (--day, else today in --zone) and the month (--month, else the day's); a fault, or empty.
std::string DayAndMonth(const Invocation& call, daily::Day& day, daily::Month& month) {
  const std::string* zone = call.options.Value(kZone);
  // Checked even when --day is given and the zone would not be needed, so a mistyped zone is told
  // either way.
  if (zone && !daily::ZoneKnown(*zone)) return "no such time zone " + *zone;
  const std::string* day_text = call.options.Value(kDay);
  pc::HostClock clock;
  std::optional<daily::Day> chosen = day_text ? daily::ParseDay(*day_text) : daily::Today(clock, zone ? *zone : "");
  if (!chosen) return LongForm(kDay) + " wants " + kDay.value;
  day = *chosen;
  const std::string* month_text = call.options.Value(kMonth);
  // With --day 2027-01-14 and no --month this is 2027-01. The month is thus set in any case, and a
  // command that must know whether it was asked for has to look at the option itself.
  std::optional<daily::Month> in = month_text ? daily::ParseMonth(*month_text) : daily::MonthOf(day);
  if (!in) return LongForm(kMonth) + " wants " + kMonth.value;
  month = *in;
  return {};
}

/// Runs `run` on the sub-command's context, or tells what keeps it from being made.
int WithContext(const Invocation& call, int (*run)(const Context&)) {
  daily::Day day{};
  daily::Month month{};
  // Told before the directory is opened, as a fault of the command line.
  if (std::string fault = DayAndMonth(call, day, month); !fault.empty()) return call.Fault(fault);
  // The Context is a temporary that lives until `run` returns.
  return run({call, pc::DosFiles(DoorDirectoryOf(call)), day, month, host::Utf8Locale(), call.out, call.err});
}

void PrintBoard(const Context& c, const std::string& title, const std::vector<daily::BoardLine>& lines, bool month) {
  c.out << title << "\n";
  // An empty board keeps its title and says so, rather than being left out.
  if (lines.empty()) c.out << "  no scores\n";
  for (const daily::BoardLine& line : lines) {
    // The length is applied to the CP437 name, where a character is one byte; after conversion an
    // é would take two.
    c.out << "  " << line.place << ". " << c.Name(pc::Fit(line.name, game::kBulletinNameLength)) << "  "
          << line.score;
    if (month) c.out << "  (" << line.days << (line.days == 1 ? " day)" : " days)");
    c.out << "\n";
  }
}

// For files that cannot be read or written: status 1, unlike the 2 of a faulty command line.
int Fault(const Context& c, const std::string& file, int error) {
  c.err << "lorvo-sysop: " << file << ": " << pc::WriteFailureText(error) << "\n";
  return 1;
}

PageTable BoardTable(const std::string& title, const std::string& key, const std::vector<daily::BoardLine>& lines,
                     bool month) {
  PageTable table{title, {{"#", "place", true}, {"Player", "name", false}, {"Score", "score", true}}};
  // The extra column and the extra cell in the rows below hang on the same flag, as a row's cells
  // are matched to the columns by position.
  if (month) table.columns.push_back({"Days", "days", true});
  table.key = key;
  table.empty = "No scores yet.";
  for (const daily::BoardLine& line : lines) {
    // The name goes in unconverted; escaping and the code page are RenderPage's work, as they
    // differ between JSON and HTML.
    table.rows.push_back({std::to_string(line.place), line.name, std::to_string(line.score)});
    if (month) table.rows.back().push_back(std::to_string(line.days));
  }
  return table;
}

/// The three boards as a page, for --json and --html.
int BoardsPage(const Context& c, const daily::Boards& boards) {
  // `boards` covers the day and its month only, so the month before is read here, ahead of any
  // output: if that fails, no page is written.
  const daily::Month before = daily::MonthBefore(daily::MonthOf(c.day));
  std::vector<daily::BoardLine> last_board;
  if (int error = daily::MonthFile(c.files, before).ReadMonthBoard(last_board))
    return Fault(c, daily::MonthFileName(before), error);
  Page page;
  page.title = "Lorvo Trivia daily challenge";
  page.subtitle = daily::DayText(c.day) + ": " + std::to_string(boards.players_today) +
                  (boards.players_today == 1 ? " player today." : " players today.");
  page.facts = {{"day", daily::DayText(c.day)}, {"players_today", std::to_string(boards.players_today)}};
  page.tables = {
      BoardTable("Today's top 10", "today", boards.today, false),
      BoardTable("This month's top 10, " + daily::MonthText(daily::MonthOf(c.day)), "month", boards.month, true),
      BoardTable("Last month's top 10, " + daily::MonthText(before), "last_month", last_board, true)};
  const std::string* output = c.call.options.Value(kOutputOption);
  // Boards has already made sure that exactly one of the two options is given.
  PageForm form = FormOf(false, c.call.options.Has(kJsonOption), c.call.options.Has(kHtmlOption));
  return WritePage(RenderPage(page, form, c.utf8), output ? *output : "", c.out, c.err);
}

int Boards(const Context& c) {
  // The combinations of options are checked before a file is read. --output needs one of the page
  // forms, as the plain listing goes straight to the output stream.
  const bool json = c.call.options.Has(kJsonOption), html = c.call.options.Has(kHtmlOption);
  if (json && html) return c.call.Fault("boards takes one of " + LongForm(kJsonOption) + " and " + LongForm(kHtmlOption));
  if (c.call.options.Has(kOutputOption) && !json && !html)
    return c.call.Fault(LongForm(kOutputOption) + " goes with " + LongForm(kJsonOption) + " or " + LongForm(kHtmlOption));
  // The boards follow the day and not c.month; --month is not among this command's options.
  daily::MonthFile month(c.files, daily::MonthOf(c.day));
  daily::Boards boards;
  if (int error = month.ReadBoards(c.day.day, "", boards)) return Fault(c, month.file_name(), error);
  if (json || html) return BoardsPage(c, boards);
  PrintBoard(c, "Today's top 10, " + daily::DayText(c.day) + " (" + std::to_string(boards.players_today) + " players)",
             boards.today, false);
  PrintBoard(c, "This month's top 10, " + daily::MonthText(daily::MonthOf(c.day)), boards.month, true);
  const daily::Month before = daily::MonthBefore(daily::MonthOf(c.day));
  daily::MonthFile last(c.files, before);
  std::vector<daily::BoardLine> last_board;
  if (int error = last.ReadMonthBoard(last_board)) return Fault(c, last.file_name(), error);
  PrintBoard(c, "Last month's top 10, " + daily::MonthText(before), last_board, true);
  return 0;
}

int Set(const Context& c) {
  // Used when --questions is not given. A given number must be whole and lie between
  // kFewestQuestions and kMostQuestions, both included.
  unsigned long long count = 10;
  const std::string* count_text = c.call.options.Value(kQuestions);
  if (count_text && (!WholeNumber(*count_text, count) || count < static_cast<unsigned>(daily::kFewestQuestions) ||
                     count > static_cast<unsigned>(daily::kMostQuestions)))
    return c.call.Fault(LongForm(kQuestions) + " wants a number from " + std::to_string(daily::kFewestQuestions) +
                        " to " + std::to_string(daily::kMostQuestions));
  game::QuestionFile questions;
  // Opened from the door's directory, and before the set is made, which draws on it.
  if (int error = questions.Open(c.files, game::kQuestionFileName)) return Fault(c, game::kQuestionFileName, error);
  std::string key;
  if (const std::string* key_file = c.call.options.Value(kKeyFile)) {
    // The key file is looked up from the directory the tool runs in, not from the door's.
    std::optional<std::string> bytes = pc::DosFiles(".").ReadFile(*key_file);
    if (!bytes) {
      c.err << "lorvo-sysop: " << *key_file << ": cannot be read\n";
      return 1;
    }
    key = daily::KeyFromFile(*bytes);
  }
  // The order matches the door's only with the same question file, key and number of questions,
  // which is why all of them are passed in.
  daily::BoardDailySet set(questions, game::kQuestionFileName, key, static_cast<size_t>(count));
  daily::DailyQuestions today = set.For(c.day);
  c.out << "The set of " << daily::DayText(c.day) << ", from " << today.source << ":\n";
  size_t n = 0;
  // Each line ends with the key of the correct answer, so the list gives the day's answers away.
  for (const game::QuestionRecord& q : today.questions)
    c.out << "  " << ++n << ". question " << std::string(pc::Trimmed(q.numberLine)) << ": "
          << pc::Cp437ToDisplay(std::string(pc::Trimmed(q.questionText)), c.utf8) << "  (" << q.correctKey << ")\n";
  return 0;
}

/// Every month with a results file in the door's directory; nullopt when
/// the directory cannot be read.
std::optional<std::vector<daily::Month>> MonthsOnFile(const Context& c) {
  std::vector<std::string> names;
  std::vector<daily::Month> months;
  if (c.files.file_system().ListDirectory(c.files.current_directory(), names) != 0) return std::nullopt;
  for (const std::string& name : names) {
    // The length is tested first, as substr throws when its start lies past the end. A
    // 12-character name with 202701 from its third character on gives "2027-01".
    std::optional<daily::Month> m =
        name.size() == 12 ? daily::ParseMonth(name.substr(2, 4) + "-" + name.substr(6, 2)) : std::nullopt;
    // The name is built again from the month and compared, which keeps out other files that happen
    // to have digits in that place. Upper-casing lets a file name in small letters match.
    if (m && daily::MonthFileName(*m) == pc::UpperCase(name)) months.push_back(*m);
  }
  return months;
}

int Remove(const Context& c) {
  // The table only limits the most words, so a missing name has to be caught here.
  if (c.call.words.empty()) return c.call.Fault("daily remove wants a player's name");
  const std::string& name = c.call.words[0];
  // c.month is set even without --month, so only the option tells whether to keep to one month or
  // go through all of them.
  bool only_month = c.call.options.Has(kMonth);
  bool any = false;
  const std::optional<std::vector<daily::Month>> months = MonthsOnFile(c);
  // An unreadable directory is told as such; taken for an empty one, it would look as if the
  // player had no entries.
  if (!months) {
    c.err << "lorvo-sysop: " << c.files.current_directory() << ": the directory cannot be read\n";
    return 1;
  }
  for (const daily::Month& m : *months) {
    if (only_month && daily::MonthText(m) != daily::MonthText(c.month)) continue;
    daily::MonthFile month(c.files, m);
    bool removed = false;
    // Stops at the first file that fails; removals from months before it in the list stay done.
    if (int error = month.Remove(name, removed)) return Fault(c, month.file_name(), error);
    if (removed) c.out << "Removed " << c.Name(name) << " from " << month.file_name() << ".\n";
    any = any || removed;
  }
  // Nothing removed counts as a failure with status 1, so a script notices a misspelt name.
  if (!any) {
    c.err << "lorvo-sysop: " << c.Name(name) << " has no daily entries\n";
    return 1;
  }
  return 0;
}

/// A CSV field: quoted, inner quotes doubled.
std::string Quoted(const std::string& text) {
  // Al "Ace" becomes "Al ""Ace""" in the file; with the quotes around it, a comma in a name does
  // not split the field.
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

int Csv(const Context& c) {
  const daily::Month& m = c.month;
  daily::MonthFile month(c.files, m);
  std::vector<daily::PlayerMonth> players;
  if (int error = month.ReadPlayers(players)) return Fault(c, month.file_name(), error);
  c.out << "month,name,total,days";
  // The header has kDaysInFile day columns whatever the month's length, and the rows below use the
  // same bound, so they line up.
  for (unsigned d = 1; d <= daily::kDaysInFile; ++d) c.out << ",day " << d;
  c.out << "\n";
  for (const daily::PlayerMonth& p : players) {
    c.out << daily::MonthText(m) << "," << Quoted(pc::Cp437ToDisplay(p.name, c.utf8)) << "," << p.total << ","
          << p.days;
    for (unsigned d = 1; d <= daily::kDaysInFile; ++d) {
      // The comma is written even for a day without an attempt, which leaves an empty field. A
      // score of 0 is written as 0, so the two can be told apart.
      c.out << ",";
      if (p.On(d).attempt != daily::Attempt::kNone)
        c.out << p.On(d).score << (p.On(d).attempt == daily::Attempt::kStarted ? " unfinished" : "");
    }
    c.out << "\n";
  }
  return 0;
}

// A table row takes a function of an Invocation alone, so these four put the Context in between.
int BoardsCommand(const Invocation& call) { return WithContext(call, Boards); }
int SetCommand(const Invocation& call) { return WithContext(call, Set); }
int RemoveCommand(const Invocation& call) { return WithContext(call, Remove); }
int CsvCommand(const Invocation& call) { return WithContext(call, Csv); }

constexpr const Option* kBoardsOptions[] = {&kDay, &kJsonOption, &kHtmlOption, &kOutputOption};
constexpr const Option* kSetOptions[] = {&kDay, &kKeyFile, &kQuestions};
constexpr const Option* kRemoveOptions[] = {&kMonth};
// --day is taken here as well, since without --month the month is that of the day.
constexpr const Option* kCsvOptions[] = {&kMonth, &kDay};

}  // namespace

// --zone stands apart from the lists above because all four commands read it, through DayAndMonth.
const host::Option* const kDailyOptions[1] = {&kZone};

// remove takes one word, so a name with blanks has to reach the tool as a single quoted argument.
const Command kDailyCommands[4] = {
    {"boards", "", "the boards as the door shows them: the day's top 10, its month's and the month before's",
     kBoardsOptions, BoardsCommand, 0},
    {"set", "", "the day's questions in the order the door asks them with the same key file and number",
     kSetOptions, SetCommand, 0},
    {"remove", "NAME", "a player's entries, from every month's results file or one month's, under their locks",
     kRemoveOptions, RemoveCommand, 1},
    {"csv", "", "a month's players as CSV: the month, name, total, days played and each day's score", kCsvOptions,
     CsvCommand, 0},
};

}  // namespace tools
