#include "tools/sysop_commands.h"

#include <optional>
#include <random>
#include <set>

#include "door/texts.h"
#include "game/sysop_screens.h"
#include "game/trivia.h"
#include "host/utf8_locale.h"
#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/text.h"
#include "tools/caller_texts.h"
#include "tools/daily_tool.h"
#include "tools/door_directory.h"
#include "tools/question_check.h"
#include "tools/question_list.h"
#include "tools/question_source.h"
#include "tools/screen_check.h"

namespace tools {

namespace {

using host::LongForm;
using host::Option;

constexpr Option kDir{"dir", 'd', "DIR", "the door's directory (default: the current one)"};
constexpr Option kPick{"pick", 0, "N",
                       "take N questions at random from a larger pool, leaving out those FILE holds while the "
                       "pool allows"};
constexpr Option kSeed{"seed", 0, "N", "make the pick repeatable"};
constexpr Option kOutput{"output", 'o', "FILE", "replace FILE atomically, instead of writing to stdout"};
constexpr Option kCsv{"csv", 0, nullptr, "as CSV: rank, name, total, date"};
constexpr Option kRemove{"remove", 0, "NAME", "take the player off the bulletin"};
constexpr Option kPlayerFile{"player-file", 0, nullptr, "with --remove: his player file too"};
constexpr Option kReset{"reset", 0, nullptr,
                        "a new season: the bulletin kept as Lorvo.Win.YYYY-MM-DD, then emptied, and every "
                        "player's total back to 0"};

}  // namespace

std::string DoorDirectoryOf(const Invocation& call) {
  const std::string* dir = call.options.Value(kDir);
  return dir ? *dir : ".";
}

bool WholeNumber(const std::string& text, unsigned long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
  value = std::stoull(text);
  return true;
}

namespace {

/// The question file a command names, or the door's own.
struct NamedFile {
  std::string directory;
  std::string name;
  std::string shown;  ///< the name in messages
};

NamedFile QuestionFileOf(const Invocation& call) {
  if (!call.words.empty()) return {".", call.words[0], call.words[0]};
  std::string dir = DoorDirectoryOf(call);
  std::string shown = dir == "." ? game::kQuestionFileName : dir + "/" + game::kQuestionFileName;
  return {dir, game::kQuestionFileName, shown};
}

std::optional<std::string> ReadOrSay(const NamedFile& f, std::ostream& err) {
  int error = 0;
  std::optional<std::string> bytes = pc::DosFiles(f.directory).ReadFile(f.name, &error);
  if (!bytes)
    err << "lorvo-sysop: " << f.shown
        << (error == pc::doserr::kFileNotFound || error == pc::doserr::kPathNotFound ? ": no such file"
                                                                                     : ": cannot be read")
        << "\n";
  return bytes;
}

/// Tells one file's faults, each with its line, and how many; or that it is
/// sound, and what of. `cp437`: the faults quote the file's code page 437.
bool Tell(const Invocation& call, const std::string& shown, const std::vector<Fault>& faults, const std::string& sound,
          bool cp437) {
  const bool utf8 = host::Utf8Locale();
  for (const Fault& fault : faults)
    call.out << shown << (fault.line ? ":" + std::to_string(fault.line) : std::string()) << ": "
             << (cp437 ? pc::Cp437ToDisplay(fault.text, utf8) : fault.text) << "\n";
  if (faults.empty())
    call.out << shown << ": sound, " << sound << "\n";
  else
    call.out << shown << ": " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << "\n";
  return faults.empty();
}

bool CheckQuestions(const Invocation& call, const NamedFile& f, const std::string& bytes) {
  game::QuestionFile file;
  file.Load(bytes);
  return Tell(call, f.shown, CheckQuestionFile(bytes), std::to_string(file.record_count() - 1) + " questions", true);
}

bool CheckScreen(const Invocation& call, const NamedFile& f, const std::string& bytes, bool plain) {
  return Tell(call, f.shown, CheckScreenFile(bytes, plain), std::to_string(bytes.size()) + " bytes", false);
}

bool CheckTexts(const Invocation& call, const NamedFile& f, const std::string& bytes) {
  const std::vector<const door::TextRow*> rows = AllTextRows();
  size_t given = 0;
  std::vector<Fault> faults = CheckTextFile(bytes, rows, &given);
  return Tell(call, f.shown, faults, std::to_string(given) + " of " + std::to_string(rows.size()) + " texts given",
              false);
}

/// True when the name ends with the extension (in capitals), in any case.
bool Extension(const std::string& name, std::string_view extension) {
  return name.size() >= extension.size() && pc::UpperCase(name.substr(name.size() - extension.size())) == extension;
}

/// Checks a file by its kind: a screen (.ANS, .ASC), the texts (.LNG), else questions.
bool CheckFile(const Invocation& call, const NamedFile& f, const std::string& bytes) {
  if (Extension(f.name, game::kArtExtension)) return CheckScreen(call, f, bytes, false);
  if (Extension(f.name, game::kPlainExtension)) return CheckScreen(call, f, bytes, true);
  if (Extension(f.name, door::kTextExtension)) return CheckTexts(call, f, bytes);
  return CheckQuestions(call, f, bytes);
}

/// The door's own files a check looks at besides its questions, when they are there.
std::vector<std::string> SysopFiles() {
  std::vector<std::string> names;
  for (const char* screen : {game::kTitleScreen, game::kInstructionsScreen, game::kClosingScreen})
    for (const char* extension : {game::kArtExtension, game::kPlainExtension})
      names.push_back(std::string(screen) + extension);
  names.push_back(door::kTextFileName);
  return names;
}

int Check(const Invocation& call) {
  NamedFile questions = QuestionFileOf(call);
  std::optional<std::string> bytes = ReadOrSay(questions, call.err);
  bool sound = bytes && CheckFile(call, questions, *bytes);
  if (!call.words.empty()) return sound ? 0 : 1;
  // The door's folder: its questions, then the sysop's screens and texts that are there.
  const std::string dir = DoorDirectoryOf(call);
  for (const std::string& name : SysopFiles()) {
    NamedFile f{dir, name, dir == "." ? name : dir + "/" + name};
    if (!pc::DosFiles(dir).Resolve(name).exists) continue;
    std::optional<std::string> file = ReadOrSay(f, call.err);
    sound = file && CheckFile(call, f, *file) && sound;
  }
  return sound ? 0 : 1;
}

int List(const Invocation& call) {
  NamedFile f = QuestionFileOf(call);
  std::optional<std::string> bytes = ReadOrSay(f, call.err);
  if (!bytes) return 1;
  bool utf8 = host::Utf8Locale();
  for (const std::string& line : ListQuestions(*bytes)) call.out << pc::Cp437ToDisplay(line, utf8) << "\n";
  return 0;
}

/// The questions of every source, in order; false when a source has a fault or cannot be read.
bool ReadPool(const Invocation& call, std::vector<SourceQuestion>& pool, std::vector<std::string>& origin) {
  bool sound = true;
  for (const std::string& source : call.words) {
    std::optional<std::string> text = ReadOrSay({".", source, source}, call.err);
    if (!text) return false;
    SourceParse parse = ParseQuestionSource(*text);
    for (const Fault& fault : parse.faults) call.err << source << ":" << fault.line << ": " << fault.text << "\n";
    sound = sound && parse.faults.empty();
    for (SourceQuestion& q : parse.questions) {
      pool.push_back(std::move(q));
      origin.push_back(source);
    }
  }
  return sound;
}

/// A pool too large for one file without --pick is a fault at its first question too many.
bool FitsOneFile(const Invocation& call, const std::vector<SourceQuestion>& pool,
                 const std::vector<std::string>& origin) {
  if (call.options.Has(kPick) || pool.size() <= static_cast<size_t>(kMostQuestions)) return true;
  call.err << origin[kMostQuestions] << ":" << pool[kMostQuestions].line << ": question " << kMostQuestions + 1
           << ": a question file plays at most " << kMostQuestions << " questions; take a set of them with --pick "
           << kMostQuestions << "\n";
  return false;
}

/// --pick's and --seed's numbers; a fault, or empty.
std::string PickNumbers(const Invocation& call, size_t& pick, std::optional<unsigned long long>& seed) {
  unsigned long long number = 0;
  if (const std::string* text = call.options.Value(kPick)) {
    if (!WholeNumber(*text, number) || number < 1 || number > kMostQuestions)
      return LongForm(kPick) + " wants a number from 1 to " + std::to_string(kMostQuestions);
    pick = static_cast<size_t>(number);
  }
  if (const std::string* text = call.options.Value(kSeed)) {
    if (!WholeNumber(*text, number)) return LongForm(kSeed) + " wants a number";
    seed = number;
  }
  return {};
}

std::vector<SourceQuestion> Chosen(std::vector<SourceQuestion> pool, const std::string* output, size_t pick,
                                   std::optional<unsigned long long> seed) {
  if (!pick) return pool;
  std::set<std::string> last;
  if (output)
    if (std::optional<std::string> previous = pc::DosFiles(".").ReadFile(*output)) last = QuestionKeys(*previous);
  std::mt19937_64 random(seed ? *seed : std::random_device{}());
  return PickQuestions(pool, last, pick, random);
}

int WriteQuestions(const Invocation& call, const std::vector<SourceQuestion>& chosen) {
  const std::string bytes = QuestionFileBytes(chosen);
  const std::string* output = call.options.Value(kOutput);
  if (!output) {
    call.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return call.out.flush() ? 0 : 1;
  }
  int written = pc::DosFiles(".").ReplaceFile(*output, bytes);
  if (written != pc::doserr::kNone) {
    call.err << "lorvo-sysop: could not write " << *output << ": " << pc::WriteFailureText(written) << "\n";
    return 1;
  }
  call.out << "Wrote " << *output << ": " << chosen.size() << " questions.\n";
  return 0;
}

int Texts(const Invocation& call) {
  const std::string bytes = StartingTextFile(AllTextRows());
  call.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return call.out.flush() ? 0 : 1;
}

int Build(const Invocation& call) {
  size_t pick = 0;
  std::optional<unsigned long long> seed;
  if (std::string fault = PickNumbers(call, pick, seed); !fault.empty()) return call.Fault(fault);
  if (call.words.empty()) return call.Fault("build wants a source file of questions");
  std::vector<SourceQuestion> pool;
  std::vector<std::string> origin;  // the source each question of the pool came from
  if (!ReadPool(call, pool, origin) || !FitsOneFile(call, pool, origin)) {
    call.err << "lorvo-sysop: nothing written\n";
    return 1;
  }
  if (pool.empty()) return call.Fault("the sources hold no questions");
  return WriteQuestions(call, Chosen(std::move(pool), call.options.Value(kOutput), pick, seed));
}

DoorDirectory DirectoryFor(const Invocation& call) {
  pc::HostClock clock;
  return DoorDirectory(DoorDirectoryOf(call), host::Utf8Locale(), clock.Date());
}

int Bulletin(const Invocation& call) {
  const std::string* remove = call.options.Value(kRemove);
  bool reset = call.options.Has(kReset), csv = call.options.Has(kCsv);
  if (csv + reset + (remove != nullptr) > 1)
    return call.Fault("bulletin takes one of " + LongForm(kCsv) + ", " + LongForm(kRemove) + " and " +
                      LongForm(kReset));
  if (call.options.Has(kPlayerFile) && !remove)
    return call.Fault(LongForm(kPlayerFile) + " goes with " + LongForm(kRemove) + " " + kRemove.value);
  DoorDirectory dir = DirectoryFor(call);
  // A reset an interrupted run left is finished before anything is looked at; a reset asked for goes on.
  if (dir.FinishLeftReset(call.err) != 0 && !reset) return 1;
  if (remove) return dir.RemovePlayer(*remove, call.options.Has(kPlayerFile), call.out, call.err);
  if (reset) return dir.ResetBulletin(call.out, call.err);
  return dir.ShowBulletin(csv, call.out, call.err);
}

int Players(const Invocation& call) {
  DoorDirectory dir = DirectoryFor(call);
  if (dir.FinishLeftReset(call.err) != 0) return 1;
  return dir.ListPlayers(call.out, call.err);
}

constexpr const Option* kCommonOptions[] = {&kDir};
constexpr const Option* kBuildOptions[] = {&kPick, &kSeed, &kOutput};
constexpr const Option* kBulletinOptions[] = {&kCsv, &kRemove, &kPlayerFile, &kReset};

constexpr Command kCommands[] = {
    {"check",
     "[FILE]",
     "every fault a caller would meet in a question file, the sysop's screens (.ANS, .ASC) or texts (LORVO.LNG), "
     "with its line",
     {},
     Check,
     1},
    {"list", "[FILE]", "the questions as callers see them", {}, List, 1},
    {"build", "SOURCE...", "a question file from the sysop's own questions (to stdout, or replacing FILE atomically)",
     kBuildOptions, Build, kAnyWords},
    {"bulletin", "", "the winners bulletin as callers see it, every record ranked", kBulletinOptions, Bulletin, 0},
    {"players", "", "every player file: player, last visit, total, names sharing it", {}, Players, 0},
    {"texts",
     "",
     "the caller's texts as built in, each with its context: a starting LORVO.LNG, to stdout",
     {},
     Texts,
     0},
    {"daily", "", "the daily challenge's boards, the day's set, a player's entries removed, CSV", kDailyOptions,
     nullptr, 0, kDailyCommands},
};

constexpr CommandTable kTool{
    "lorvo-sysop",
    "lorvo-sysop (Lorvo Trivia) " LORVO_VERSION "\n",
    kCommonOptions,
    kCommands,
    "FILE defaults to LORVO.DAT in the door's directory, DIR (default: the current one), where check also looks "
    "at the sysop's screens and texts. lorvo-sysop help COMMAND shows a command's options; see lorvo-sysop(1).",
};

}  // namespace

const CommandTable& SysopCommands() { return kTool; }

int RunSysopTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunCommandLine(kTool, args, out, err);
}

}  // namespace tools
