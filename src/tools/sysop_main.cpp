// lorvo-sysop: the sysop's tool for a Lorvo Trivia door's directory. One
// program with a command word, as the commands share their options, their
// files and one manual page:
//   lorvo-sysop [--dir DIR] check|list [FILE]
//   lorvo-sysop build [--pick N] [--seed N] [-o FILE] SOURCE...
//   lorvo-sysop [--dir DIR] bulletin [--csv | --remove NAME [--player-file] | --reset]
//   lorvo-sysop [--dir DIR] players
//   lorvo-sysop [--dir DIR] daily boards|set|remove NAME|csv [--day D] [--month M] ...

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/trivia.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "pc/cp437.h"
#include "tools/daily_tool.h"
#include "tools/door_directory.h"
#include "tools/question_check.h"
#include "tools/question_list.h"
#include "tools/question_source.h"

namespace {

constexpr const char* kUsage =
    "Usage: lorvo-sysop [--dir DIR] COMMAND [OPTIONS]\n"
    "\n"
    "  check [FILE]        every fault a caller would meet in a question file, with its line\n"
    "  list [FILE]         the questions as callers see them\n"
    "  build [--pick N] [--seed N] [-o FILE] SOURCE...\n"
    "                      a question file from the sysop's own questions (to stdout, or\n"
    "                      replacing FILE atomically); --pick takes N of a larger pool,\n"
    "                      leaving out the questions FILE held while the pool allows\n"
    "  bulletin [--csv]    the winners bulletin as callers see it, or as CSV\n"
    "  bulletin --remove NAME [--player-file]\n"
    "                      a player off the bulletin (and his player file)\n"
    "  bulletin --reset    a new season: the bulletin kept as Lorvo.Win.YYYY-MM-DD, then\n"
    "                      emptied, and every player's total back to 0\n"
    "  players             every player file: player, last visit, total, names sharing it\n"
    "  daily boards [--day YYYY-MM-DD]\n"
    "                      the daily challenge's boards: the day's, its month's, the last\n"
    "  daily set [--day YYYY-MM-DD] [--key-file FILE] [--questions N]\n"
    "                      the day's questions, as the door with those settings asks them\n"
    "  daily remove NAME [--month YYYY-MM]\n"
    "                      a player's daily entries, of every month or of one\n"
    "  daily csv [--month YYYY-MM]\n"
    "                      a month's players as CSV: total, days, each day's score\n"
    "  (daily takes --zone TZ as the door's --daily-zone, for which day is today)\n"
    "\n"
    "FILE defaults to LORVO.DAT in the door's directory, DIR (default: the current one).\n"
    "See lorvo-sysop(1).\n";

struct Options {
  std::string command;
  std::vector<std::string> words;
  std::string dir = ".";
  std::string output;
  std::optional<std::string> remove;
  long pick = 0;
  std::optional<unsigned long long> seed;
  bool csv = false, reset = false, player_file = false, help = false, version = false;
  tools::DailyToolOptions daily;
  bool daily_option = false;
};

int Usage(const std::string& why) {
  std::cerr << "lorvo-sysop: " << why << "\n" << kUsage;
  return 2;
}

bool Number(const std::string& text, unsigned long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
  value = std::stoull(text);
  return true;
}

/// Reads the command line; the error, or empty.
std::string Parse(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
      (o.command.empty() ? o.command : o.words.emplace_back()) = arg;
      continue;
    }
    std::optional<std::string> inline_value;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto value = [&](std::string& into) {
      if (inline_value) {
        into = *inline_value;
      } else if (i + 1 < args.size()) {
        into = args[++i];
      } else {
        return false;
      }
      return true;
    };
    std::string text;
    unsigned long long number = 0;
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--dir" || arg == "-d") {
      if (!value(o.dir)) return arg + " needs a directory";
    } else if (arg == "--output" || arg == "-o") {
      if (!value(o.output)) return arg + " needs a file";
    } else if (arg == "--remove") {
      if (!value(text)) return "--remove needs a player's name";
      o.remove = text;
    } else if (arg == "--pick") {
      if (!value(text) || !Number(text, number) || number < 1 || number > tools::kMostQuestions)
        return "--pick needs a number from 1 to " + std::to_string(tools::kMostQuestions);
      o.pick = static_cast<long>(number);
    } else if (arg == "--seed") {
      if (!value(text) || !Number(text, number)) return "--seed needs a number";
      o.seed = number;
    } else if (arg == "--month" || arg == "--day" || arg == "--zone" || arg == "--key-file") {
      if (!value(text)) return arg + " needs a value";
      (arg == "--month" ? o.daily.month : arg == "--day" ? o.daily.day : arg == "--zone" ? o.daily.zone : o.daily.key_file) = text;
      o.daily_option = true;
    } else if (arg == "--questions") {
      if (!value(text) || !Number(text, number) || number < 5 || number > 20) return "--questions needs a number from 5 to 20";
      o.daily.questions = static_cast<int>(number);
      o.daily_option = true;
    } else if (arg == "--csv") {
      o.csv = true;
    } else if (arg == "--reset") {
      o.reset = true;
    } else if (arg == "--player-file") {
      o.player_file = true;
    } else {
      return "unknown option " + arg;
    }
  }
  return {};
}

/// The options that belong to another command than the one given; empty when none.
std::string Misplaced(const Options& o) {
  if (o.command != "build" && (!o.output.empty() || o.pick || o.seed)) return "-o, --pick and --seed belong to build";
  if (o.command != "bulletin" && (o.csv || o.reset || o.remove || o.player_file))
    return "--csv, --reset, --remove and --player-file belong to bulletin";
  if (o.command == "bulletin" && (o.csv + o.reset + o.remove.has_value()) > 1)
    return "bulletin takes one of --csv, --remove and --reset";
  if (o.player_file && !o.remove) return "--player-file goes with --remove NAME";
  if (o.command != "daily" && o.daily_option) return "--day, --month, --zone, --key-file and --questions belong to daily";
  return {};
}

bool Utf8Terminal() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

/// The question file a command names, or the door's own.
struct NamedFile {
  std::string directory;
  std::string name;
  std::string shown;  ///< the name in messages
};

NamedFile QuestionFileOf(const Options& o) {
  if (!o.words.empty()) return {".", o.words[0], o.words[0]};
  std::string shown = o.dir == "." ? game::kQuestionFileName : o.dir + "/" + game::kQuestionFileName;
  return {o.dir, game::kQuestionFileName, shown};
}

std::optional<std::string> ReadOrSay(const NamedFile& f) {
  int error = 0;
  std::optional<std::string> bytes = pc::DosFiles(f.directory).ReadFile(f.name, &error);
  if (!bytes)
    std::cerr << "lorvo-sysop: " << f.shown
              << (error == pc::doserr::kFileNotFound || error == pc::doserr::kPathNotFound ? ": no such file"
                                                                                           : ": cannot be read")
              << "\n";
  return bytes;
}

int Check(const Options& o) {
  NamedFile f = QuestionFileOf(o);
  std::optional<std::string> bytes = ReadOrSay(f);
  if (!bytes) return 1;
  std::vector<tools::Fault> faults = tools::CheckQuestionFile(*bytes);
  bool utf8 = Utf8Terminal();
  for (const tools::Fault& fault : faults)
    std::cout << f.shown << ":" << fault.line << ": " << pc::Cp437ToDisplay(fault.text, utf8) << "\n";
  if (!faults.empty()) {
    std::cout << f.shown << ": " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << "\n";
    return 1;
  }
  game::QuestionFile file;
  file.Load(*bytes);
  std::cout << f.shown << ": sound, " << file.record_count() - 1 << " questions\n";
  return 0;
}

int List(const Options& o) {
  NamedFile f = QuestionFileOf(o);
  std::optional<std::string> bytes = ReadOrSay(f);
  if (!bytes) return 1;
  bool utf8 = Utf8Terminal();
  for (const std::string& line : tools::ListQuestions(*bytes)) std::cout << pc::Cp437ToDisplay(line, utf8) << "\n";
  return 0;
}

int Build(const Options& o) {
  if (o.words.empty()) return Usage("build needs a source file of questions");
  pc::DosFiles here(".");
  std::vector<tools::SourceQuestion> pool;
  std::vector<std::string> origin;  // the source each question of the pool came from
  bool faulty = false;
  for (const std::string& source : o.words) {
    std::optional<std::string> text = ReadOrSay({".", source, source});
    if (!text) return 1;
    tools::SourceParse parse = tools::ParseQuestionSource(*text);
    for (const tools::Fault& fault : parse.faults) std::cerr << source << ":" << fault.line << ": " << fault.text << "\n";
    faulty = faulty || !parse.faults.empty();
    for (tools::SourceQuestion& q : parse.questions) {
      pool.push_back(std::move(q));
      origin.push_back(source);
    }
  }
  if (!o.pick && pool.size() > static_cast<size_t>(tools::kMostQuestions)) {
    const tools::SourceQuestion& q = pool[tools::kMostQuestions];
    std::cerr << origin[tools::kMostQuestions] << ":" << q.line << ": question " << tools::kMostQuestions + 1
              << ": a question file plays at most " << tools::kMostQuestions << " questions; take a set of them with --pick "
              << tools::kMostQuestions << "\n";
    faulty = true;
  }
  if (faulty) {
    std::cerr << "lorvo-sysop: nothing written\n";
    return 1;
  }
  if (pool.empty()) return Usage("the sources hold no questions");
  std::vector<tools::SourceQuestion> chosen = pool;
  if (o.pick) {
    std::set<std::string> last;
    if (!o.output.empty())
      if (std::optional<std::string> previous = here.ReadFile(o.output)) last = tools::QuestionKeys(*previous);
    std::mt19937_64 random(o.seed ? *o.seed : std::random_device{}());
    chosen = tools::PickQuestions(pool, last, static_cast<size_t>(o.pick), random);
  }
  const std::string bytes = tools::QuestionFileBytes(chosen);
  if (o.output.empty()) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  int written = here.ReplaceFile(o.output, bytes);
  if (written != pc::doserr::kNone) {
    std::cerr << "lorvo-sysop: could not write " << o.output << ": " << pc::WriteFailureText(written) << "\n";
    return 1;
  }
  std::cout << "Wrote " << o.output << ": " << chosen.size() << " questions.\n";
  return 0;
}

int Bulletin(const Options& o, tools::DoorDirectory& dir) {
  if (o.remove) return dir.RemovePlayer(*o.remove, o.player_file, std::cout, std::cerr);
  if (o.reset) return dir.ResetBulletin(std::cout, std::cerr);
  return dir.ShowBulletin(o.csv, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error = Parse(argc, argv, o);
  if (!error.empty()) return Usage(error);
  if (o.help) {
    std::cout << kUsage;
    return 0;
  }
  if (o.version) {
    std::cout << "lorvo-sysop (Lorvo Trivia) " << LORVO_VERSION << "\n";
    return 0;
  }
  if (o.command.empty()) return Usage("which command?");
  error = Misplaced(o);
  if (!error.empty()) return Usage(error);
  const bool takes_file = o.command == "check" || o.command == "list";
  if (o.command == "daily") {
    o.daily.dir = o.dir;
    o.daily.words = o.words;
    o.daily.utf8 = Utf8Terminal();
    return tools::DailyCommand(o.daily, std::cout, std::cerr);
  }
  if (o.words.size() > (takes_file ? 1u : 0u) && o.command != "build")
    return Usage("too many words after " + o.command);
  if (o.command == "check") return Check(o);
  if (o.command == "list") return List(o);
  if (o.command == "build") return Build(o);
  pc::HostClock clock;
  tools::DoorDirectory dir(o.dir, Utf8Terminal(), clock.Date());
  if (o.command != "bulletin" && o.command != "players") return Usage("unknown command " + o.command);
  // A reset an interrupted run left is finished before anything is looked at.
  if (dir.FinishLeftReset(std::cerr) != 0 && !o.reset) return 1;
  if (o.command == "bulletin") return Bulletin(o, dir);
  if (o.command == "players") return dir.ListPlayers(std::cout, std::cerr);
  return Usage("unknown command " + o.command);
}
