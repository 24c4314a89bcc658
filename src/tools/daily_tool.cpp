#include "tools/daily_tool.h"

#include <ostream>

#include "daily/daily_set.h"
#include "daily/day.h"
#include "daily/month_file.h"
#include "daily/settings.h"
#include "game/bulletin.h"
#include "game/trivia.h"
#include "pc/cp437.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "pc/text.h"

namespace tools {

namespace {

struct Context {
  const DailyToolOptions& o;
  pc::DosFiles files;
  daily::Day day;
  std::ostream& out;
  std::ostream& err;
  std::string Name(const std::string& name) const { return pc::Cp437ToDisplay(game::ShownName(name), o.utf8); }
};

void PrintBoard(const Context& c, const std::string& title, const std::vector<daily::BoardLine>& lines, bool month) {
  c.out << title << "\n";
  if (lines.empty()) c.out << "  no scores\n";
  for (const daily::BoardLine& line : lines) {
    c.out << "  " << line.place << ". " << c.Name(pc::Fit(line.name, game::kBulletinNameLength)) << "  "
          << line.score;
    if (month) c.out << "  (" << line.days << (line.days == 1 ? " day)" : " days)");
    c.out << "\n";
  }
}

int Fault(const Context& c, const std::string& file, int error) {
  c.err << "lorvo-sysop: " << file << ": " << pc::WriteFailureText(error) << "\n";
  return 1;
}

int Boards(const Context& c) {
  daily::MonthFile month(c.files, daily::MonthOf(c.day));
  daily::Boards boards;
  if (int error = month.ReadBoards(c.day.day, "", boards)) return Fault(c, month.file_name(), error);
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
  game::QuestionFile questions;
  if (int error = questions.Open(c.files, game::kQuestionFileName)) return Fault(c, game::kQuestionFileName, error);
  std::string key;
  if (!c.o.key_file.empty()) {
    std::optional<std::string> bytes = pc::DosFiles(".").ReadFile(c.o.key_file);
    if (!bytes) {
      c.err << "lorvo-sysop: " << c.o.key_file << ": cannot be read\n";
      return 1;
    }
    key = daily::KeyFromFile(*bytes);
  }
  daily::BoardDailySet set(questions, game::kQuestionFileName, key, static_cast<size_t>(c.o.questions));
  daily::DailyQuestions today = set.For(c.day);
  c.out << "The set of " << daily::DayText(c.day) << ", from " << today.source << ":\n";
  size_t n = 0;
  for (const game::QuestionRecord& q : today.questions)
    c.out << "  " << ++n << ". question " << std::string(pc::Trimmed(q.numberLine)) << ": "
          << pc::Cp437ToDisplay(std::string(pc::Trimmed(q.questionText)), c.o.utf8) << "  (" << q.correctKey << ")\n";
  return 0;
}

/// Every month with a results file in the door's directory; nullopt when
/// the directory cannot be read.
std::optional<std::vector<daily::Month>> MonthsOnFile(const Context& c) {
  std::vector<std::string> names;
  std::vector<daily::Month> months;
  if (c.files.file_system().ListDirectory(c.files.current_directory(), names) != 0) return std::nullopt;
  for (const std::string& name : names) {
    std::optional<daily::Month> m =
        name.size() == 12 ? daily::ParseMonth(name.substr(2, 4) + "-" + name.substr(6, 2)) : std::nullopt;
    if (m && daily::MonthFileName(*m) == pc::UpperCase(name)) months.push_back(*m);
  }
  return months;
}

int Remove(const Context& c, const std::string& name) {
  bool any = false;
  const std::optional<std::vector<daily::Month>> months = MonthsOnFile(c);
  if (!months) {
    c.err << "lorvo-sysop: " << c.files.current_directory() << ": the directory cannot be read\n";
    return 1;
  }
  for (const daily::Month& m : *months) {
    if (!c.o.month.empty() && daily::MonthText(m) != c.o.month) continue;
    daily::MonthFile month(c.files, m);
    bool removed = false;
    if (int error = month.Remove(name, removed)) return Fault(c, month.file_name(), error);
    if (removed) c.out << "Removed " << c.Name(name) << " from " << month.file_name() << ".\n";
    any = any || removed;
  }
  if (!any) {
    c.err << "lorvo-sysop: " << c.Name(name) << " has no daily entries\n";
    return 1;
  }
  return 0;
}

/// A CSV field: quoted, inner quotes doubled.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

int Csv(const Context& c, const daily::Month& m) {
  daily::MonthFile month(c.files, m);
  std::vector<daily::PlayerMonth> players;
  if (int error = month.ReadPlayers(players)) return Fault(c, month.file_name(), error);
  c.out << "month,name,total,days";
  for (unsigned d = 1; d <= daily::kDaysInFile; ++d) c.out << ",day " << d;
  c.out << "\n";
  for (const daily::PlayerMonth& p : players) {
    c.out << daily::MonthText(m) << "," << Quoted(pc::Cp437ToDisplay(p.name, c.o.utf8)) << "," << p.total << ","
          << p.days;
    for (unsigned d = 1; d <= daily::kDaysInFile; ++d) {
      c.out << ",";
      if (p.On(d).attempt != daily::Attempt::kNone)
        c.out << p.On(d).score << (p.On(d).attempt == daily::Attempt::kStarted ? " unfinished" : "");
    }
    c.out << "\n";
  }
  return 0;
}

}  // namespace

int DailyCommand(const DailyToolOptions& o, std::ostream& out, std::ostream& err) {
  auto usage = [&](const std::string& why) {
    err << "lorvo-sysop: " << why << " (daily boards|set|remove NAME|csv)\n";
    return 2;
  };
  if (o.words.empty()) return usage("daily wants what to show");
  if (!o.zone.empty() && !daily::ZoneKnown(o.zone)) return usage("no such time zone " + o.zone);
  pc::HostClock clock;
  std::optional<daily::Day> day = o.day.empty() ? daily::Today(clock, o.zone) : daily::ParseDay(o.day);
  if (!day) return usage("--day wants YYYY-MM-DD");
  std::optional<daily::Month> month = o.month.empty() ? daily::MonthOf(*day) : daily::ParseMonth(o.month);
  if (!month) return usage("--month wants YYYY-MM");
  Context c{o, pc::DosFiles(o.dir), *day, out, err};
  const std::string& what = o.words[0];
  const size_t words = what == "remove" ? 2 : 1;
  if (o.words.size() != words) return usage(what == "remove" ? "remove wants one name" : "too many words");
  if (what == "boards") return Boards(c);
  if (what == "set") return Set(c);
  if (what == "remove") return Remove(c, o.words[1]);
  if (what == "csv") return Csv(c, *month);
  return usage("unknown daily command " + what);
}

}  // namespace tools
