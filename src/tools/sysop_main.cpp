// lorvo-sysop: the sysop's tool for a Lorvo Trivia door's directory. One
// program with a command word, as the commands share their options, their
// files and one manual page:
//   lorvo-sysop [--dir DIR] check|list [--category NAME] [FILE]
//   lorvo-sysop build [--pick N [--category C]... [--difficulty D]...] [--seed N] [-o FILE] SOURCE...
//   lorvo-sysop packs [PACK...]
//   lorvo-sysop import [--encoding E] [--seed N] [-o FILE] FILE
//   lorvo-sysop [--dir DIR] bulletin [--csv | --remove NAME [--player-file] | --reset]
//   lorvo-sysop [--dir DIR] players
//   lorvo-sysop [--dir DIR] daily boards|set|remove NAME|csv [--day D] [--month M] ...

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/trivia.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "host/cp437.h"
#include "tools/daily_tool.h"
#include "tools/door_directory.h"
#include "tools/question_check.h"
#include "tools/question_list.h"
#include "tools/pack_commands.h"
#include "tools/trivia_import.h"
#include "tools/question_source.h"

namespace {

constexpr const char* kUsage =
    "Usage: lorvo-sysop [--dir DIR] COMMAND [OPTIONS]\n"
    "\n"
    "  check [FILE]        every fault a caller would meet in a question file or a pack,\n"
    "                      with its line\n"
    "  list [--category NAME] [FILE]\n"
    "                      the questions as callers see them (of a pack: of one category)\n"
    "  build [--pick N [--category C]... [--difficulty D]... [--no-balance]] [--seed N] [-o FILE] SOURCE...\n"
    "                      a question file from the sysop's own questions or packs (to\n"
    "                      stdout, or replacing FILE atomically); --pick takes N of a larger\n"
    "                      pool, balanced across its categories (unless --no-balance),\n"
    "                      none again until all the filters allow have been picked\n"
    "                      (FILE.history keeps them)\n"
    "  packs [PACK...]     each pack's header, categories and counts (the packs that came\n"
    "                      with the door when none are named)\n"
    "  import [--encoding default|url3986|base64] [--seed N] [-o FILE] FILE\n"
    "                      a pack from an Open Trivia Database response or dump (JSON)\n"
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
  std::vector<std::string> categories;
  std::vector<tools::Difficulty> difficulties;
  tools::TextEncoding encoding = tools::TextEncoding::kDetect;
  bool no_balance = false;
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
    } else if (arg == "--category") {
      if (!value(text) || text.empty()) return "--category needs a category's name";
      o.categories.push_back(text);
    } else if (arg == "--difficulty") {
      if (!value(text) || tools::DifficultyNamed(text) == tools::Difficulty::kNone)
        return "--difficulty needs easy, medium or hard";
      o.difficulties.push_back(tools::DifficultyNamed(text));
    } else if (arg == "--no-balance") {
      o.no_balance = true;
    } else if (arg == "--encoding") {
      std::optional<tools::TextEncoding> encoding;
      if (!value(text) || !(encoding = tools::TextEncodingNamed(text))) return "--encoding needs default, url3986 or base64";
      o.encoding = *encoding;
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
  const bool builds = o.command == "build" || o.command == "import";
  if (!builds && (!o.output.empty() || o.seed)) return "-o and --seed belong to build and import";
  if (o.command != "build" && o.pick) return "--pick belongs to build";
  if (o.command != "import" && o.encoding != tools::TextEncoding::kDetect) return "--encoding belongs to import";
  if (o.command != "build" && !o.difficulties.empty()) return "--difficulty belongs to build --pick";
  if (o.command != "build" && o.command != "list" && !o.categories.empty())
    return "--category belongs to build --pick and list";
  if (o.command == "build" && !o.pick && (!o.categories.empty() || !o.difficulties.empty() || o.no_balance))
    return "--category, --difficulty and --no-balance go with --pick N";
  if (o.command != "build" && o.no_balance) return "--no-balance belongs to build --pick";
  if (o.command == "list" && o.categories.size() > 1) return "list takes one --category";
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

tools::NamedFile QuestionFileOf(const Options& o) {
  if (!o.words.empty()) return {".", o.words[0], o.words[0]};
  std::string shown = o.dir == "." ? game::kQuestionFileName : o.dir + "/" + game::kQuestionFileName;
  return {o.dir, game::kQuestionFileName, shown};
}

int Build(const Options& o) {
  if (o.words.empty()) return Usage("build needs a source file of questions");
  tools::BuildRequest request{o.words, o.output, static_cast<size_t>(o.pick), o.seed, {o.categories, o.difficulties},
                              !o.no_balance};
  return tools::BuildQuestionFile(request, std::cout, std::cerr);
}

int Import(const Options& o) {
  if (o.words.size() != 1) return Usage("import takes one file: an Open Trivia Database response or dump");
  tools::ImportRequest request{{".", o.words[0], o.words[0]}, o.output, o.seed.value_or(0), o.encoding};
  return tools::ImportOpenTrivia(request, std::cout, std::cerr);
}

/// The packs named, or those installed with the door.
int Packs(const Options& o) {
  std::vector<std::string> packs = o.words;
  if (packs.empty()) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(LORVO_PACK_DIR, error))
      if (entry.path().extension() == ".txt") packs.push_back(entry.path().string());
    std::sort(packs.begin(), packs.end());
    if (packs.empty()) {
      std::cerr << "lorvo-sysop: no packs in " << LORVO_PACK_DIR << "; name the packs to show\n";
      return 1;
    }
  }
  return tools::ShowPacks(packs, std::cout, std::cerr);
}

int List(const Options& o) {
  std::optional<std::string> category;
  if (!o.categories.empty()) category = o.categories[0];
  return tools::ListFile(QuestionFileOf(o), category, {Utf8Terminal()}, std::cout, std::cerr);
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
  const bool takes_file = o.command == "check" || o.command == "list" || o.command == "import";
  if (o.command == "daily") {
    o.daily.dir = o.dir;
    o.daily.words = o.words;
    o.daily.utf8 = Utf8Terminal();
    return tools::DailyCommand(o.daily, std::cout, std::cerr);
  }
  if (o.words.size() > (takes_file ? 1u : 0u) && o.command != "build" && o.command != "packs")
    return Usage("too many words after " + o.command);
  if (o.command == "check") return tools::CheckFile(QuestionFileOf(o), {Utf8Terminal()}, std::cout, std::cerr);
  if (o.command == "list") return List(o);
  if (o.command == "build") return Build(o);
  if (o.command == "packs") return Packs(o);
  if (o.command == "import") return Import(o);
  pc::HostClock clock;
  tools::DoorDirectory dir(o.dir, Utf8Terminal(), clock.Date());
  if (o.command != "bulletin" && o.command != "players") return Usage("unknown command " + o.command);
  // A reset an interrupted run left is finished before anything is looked at.
  if (dir.FinishLeftReset(std::cerr) != 0 && !o.reset) return 1;
  if (o.command == "bulletin") return Bulletin(o, dir);
  if (o.command == "players") return dir.ListPlayers(std::cout, std::cerr);
  return Usage("unknown command " + o.command);
}
