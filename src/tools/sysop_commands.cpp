/*
 * The sysop's command-line tool, driven by a table. RunSysopTool hands kTool and the arguments to
 * RunCommandLine, and the table ties each command to its options and to a function that takes an
 * Invocation. Those functions check the combinations of options the table cannot express, turn
 * names into paths under the door's directory, and leave the work to other modules, whose status
 * they return as their own. Messages for a wrong call go through call.Fault, before any file is
 * touched.
 */
#include "tools/sysop_commands.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "game/trivia.h"
#include "host/utf8_locale.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "tools/caller_texts.h"
#include "tools/daily_tool.h"
#include "tools/door_directory.h"
#include "tools/league_commands.h"
#include "tools/question_check.h"
#include "tools/question_list.h"
#include "tools/pack_commands.h"
#include "tools/own_files.h"
#include "tools/question_source.h"
#include "tools/tool_options.h"
#include "tools/trivia_import.h"

namespace tools {

namespace {

using host::LongForm;
using host::Option;

// An option is its long name, its letter or 0 for none, the name of its value or nullptr for a
// plain switch, and its help text.
constexpr Option kDir{"dir", 'd', "DIR", "the door's directory (default: the current one)"};
constexpr Option kPick{"pick", 0, "N",
                       "take N questions at random from a larger pool, balanced across its categories, none "
                       "again until every one the filters allow has been picked (FILE.history keeps them)"};
constexpr Option kCategory{"category", 0, "NAME", "only the questions of this category (given again: or of that)"};
constexpr Option kDifficulty{"difficulty", 0, "D",
                             "with --pick: only the questions of this difficulty, easy, medium or hard (given "
                             "again: or of that)"};
constexpr Option kNoBalance{"no-balance", 0, nullptr, "with --pick: draw from the pool as a whole"};
constexpr Option kSeed{"seed", 0, "N", "make the pick (or the import's order of choices) repeatable"};
constexpr Option kEncoding{"encoding", 0, "E",
                           "the texts' encoding, default (HTML entities), url3986 or base64, where the records "
                           "do not show it"};
// A reference and not a copy: options are told apart by their address, so a copy would not match
// what other files look up under kOutputOption.
constexpr const Option& kOutput = kOutputOption;
constexpr Option kCsv{"csv", 0, nullptr, "as CSV: rank, name, total, date"};
constexpr Option kRemove{"remove", 0, "NAME", "take the player off the bulletin"};
constexpr Option kPlayerFile{"player-file", 0, nullptr, "with --remove: his player file too"};
constexpr Option kReset{"reset", 0, nullptr,
                        "a new season: the bulletin kept as Lorvo.Win.YYYY-MM-DD, then emptied, and every "
                        "player's total back to 0"};

}  // namespace

// Without --dir the answer is "."; the functions below test for exactly that to leave names
// without a directory in front.
std::string DoorDirectoryOf(const Invocation& call) {
  const std::string* dir = call.options.Value(kDir);
  return dir ? *dir : ".";
}

bool WholeNumber(const std::string& text, unsigned long long& value) {
  // Only digits pass, so no sign, space or fraction does. The limit of 18 digits keeps the number
  // below 2^64, so std::stoull cannot throw. On a refusal `value` is left as it was.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
  value = std::stoull(text);
  return true;
}

namespace {

/// The values of an option given any number of times, in order.
std::vector<std::string> Values(const Invocation& call, const Option& option) {
  std::vector<std::string> values;
  // Compared by address, so the option passed in must be the very object listed in the command's
  // table.
  for (const auto& [given, value] : call.options.given)
    if (given == &option) values.push_back(value);
  return values;
}

/// A path the sysop gave a command, as the tool opens and names it: a
/// relative one is taken from the door's directory, as the door's own files are.
std::string FromDoorDirectory(const Invocation& call, const std::string& path) {
  const std::string dir = DoorDirectoryOf(call);
  // With --dir /bbs/door, "own.txt" becomes "/bbs/door/own.txt" while "/tmp/own.txt" stays as it
  // is. An empty name is also left alone; otherwise it would turn into the directory itself.
  return dir == "." || path.empty() || path[0] == '/' ? path : dir + "/" + path;
}

/// The file a command names, from the door's directory.
NamedFile NamedBy(const Invocation& call, const std::string& path) {
  // The path already has the door's directory in it, so the directory part is "." and must not be
  // --dir again, or a relative one would be applied twice. The same path is opened and shown in
  // messages.
  std::string from_dir = FromDoorDirectory(call, path);
  return {".", from_dir, from_dir};
}

/// The question file a command names, or the door's own.
NamedFile QuestionFileOf(const Invocation& call) {
  // The door's own file keeps its directory and name apart, unlike a named one; the joined form is
  // only for messages.
  if (!call.words.empty()) return NamedBy(call, call.words[0]);
  std::string dir = DoorDirectoryOf(call);
  std::string shown = dir == "." ? game::kQuestionFileName : dir + "/" + game::kQuestionFileName;
  return {dir, game::kQuestionFileName, shown};
}

int Check(const Invocation& call) {
  // With a FILE, only that file is checked, by the rules of its kind: IsOwnFile decides between a
  // screen or text and a question file.
  const NamedFile named = QuestionFileOf(call);
  if (!call.words.empty())
    return IsOwnFile(named.name) ? CheckOwnFile(named, call.out, call.err)
                                 : CheckFile(named, {host::Utf8Locale()}, call.out, call.err);
  // The door's folder: its questions, then the sysop's screens and texts that are there.
  int status = CheckFile(named, {host::Utf8Locale()}, call.out, call.err);
  const std::string dir = DoorDirectoryOf(call);
  for (const std::string& name : OwnFileNames()) {
    // Screens and texts are optional, so one that is not there is no fault.
    if (!pc::DosFiles(dir).Resolve(name).exists) continue;
    // A fault is remembered but does not stop the loop, so one run tells the faults of every file.
    if (CheckOwnFile({dir, name, dir == "." ? name : dir + "/" + name}, call.out, call.err) != 0) status = 1;
  }
  return status;
}

int Texts(const Invocation& call) {
  // Written by its length as raw bytes. The flush brings out a write that failed late, as on a
  // full disk, and makes it the command's status.
  const std::string bytes = StartingTextFile(AllTextRows());
  call.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return call.out.flush() ? 0 : 1;
}

int List(const Invocation& call) {
  // All the values are gathered, so that a second --category is refused instead of being quietly
  // dropped.
  std::vector<std::string> categories = Values(call, kCategory);
  if (categories.size() > 1) return call.Fault("list takes one " + LongForm(kCategory));
  // Unset means no filter at all, which is different from a category with an empty name.
  std::optional<std::string> category;
  if (!categories.empty()) category = categories[0];
  return ListFile(QuestionFileOf(call), category, {host::Utf8Locale()}, call.out, call.err);
}

/// --seed's number into `seed`; a fault, or empty.
std::string SeedNumber(const Invocation& call, std::optional<uint64_t>& seed) {
  unsigned long long number = 0;
  // Without --seed the optional stays empty and that is no fault, so the caller can tell "none
  // given" from a seed of 0.
  if (const std::string* text = call.options.Value(kSeed)) {
    if (!WholeNumber(*text, number)) return LongForm(kSeed) + " wants a number";
    seed = number;
  }
  return {};
}

/// The build's request from its options; a fault, or empty.
std::string BuildRequestOf(const Invocation& call, BuildRequest& r) {
  unsigned long long number = 0;
  if (const std::string* text = call.options.Value(kPick)) {
    // The range is looked at only once the text has proved to be a number, since `number` is not
    // set otherwise.
    if (!WholeNumber(*text, number) || number < 1 || number > kMostQuestions)
      return LongForm(kPick) + " wants a number from 1 to " + std::to_string(kMostQuestions);
    r.pick = static_cast<size_t>(number);
  }
  if (std::string fault = SeedNumber(call, r.seed); !fault.empty()) return fault;
  r.filter.categories = Values(call, kCategory);
  for (const std::string& name : Values(call, kDifficulty)) {
    // DifficultyNamed gives kNone for a word it does not know, and that value must not get into
    // the filter, where it would ask for questions without a difficulty.
    if (DifficultyNamed(name) == Difficulty::kNone) return LongForm(kDifficulty) + " wants easy, medium or hard";
    r.filter.difficulties.push_back(DifficultyNamed(name));
  }
  r.balance = !call.options.Has(kNoBalance);
  // These options only narrow or steer a pick, so without --pick they are refused rather than
  // ignored. --seed is not among them and passes alone.
  if (!r.pick && (!r.filter.categories.empty() || !r.filter.difficulties.empty() || !r.balance))
    return LongForm(kCategory) + ", " + LongForm(kDifficulty) + " and " + LongForm(kNoBalance) + " go with " +
           LongForm(kPick) + " " + kPick.value;
  if (const std::string* output = call.options.Value(kOutput)) r.output = FromDoorDirectory(call, *output);
  // The order of the words is kept, so sources are read in the order the sysop named them.
  for (const std::string& source : call.words) r.sources.push_back(FromDoorDirectory(call, source));
  return {};
}

int Build(const Invocation& call) {
  BuildRequest request;
  // The options are checked before the missing source, so a call with both mistakes is told about
  // the options.
  if (std::string fault = BuildRequestOf(call, request); !fault.empty()) return call.Fault(fault);
  if (call.words.empty()) return call.Fault("build wants a source file of questions");
  return BuildQuestionFile(request, call.out, call.err);
}

/// The packs named, or those installed with the door.
int Packs(const Invocation& call) {
  std::vector<std::string> packs;
  for (const std::string& pack : call.words) packs.push_back(FromDoorDirectory(call, pack));
  if (packs.empty()) {
    std::error_code error;
    // With the error code given, a directory that is missing or cannot be opened yields an empty
    // range instead of an exception, and the message below then covers that case too.
    for (const auto& entry : std::filesystem::directory_iterator(LORVO_PACK_DIR, error))
      if (entry.path().extension() == ".txt") packs.push_back(entry.path().string());
    // A directory is listed in no set order; sorting makes the output the same from run to run.
    std::sort(packs.begin(), packs.end());
    if (packs.empty()) {
      call.err << "lorvo-sysop: no packs in " << LORVO_PACK_DIR << "; name the packs to show\n";
      return 1;
    }
  }
  return ShowPacks(packs, call.out, call.err);
}

int Import(const Invocation& call) {
  // The table only sets the most words a command may have, so having none is caught here.
  if (call.words.size() != 1) return call.Fault("import wants one file: an Open Trivia Database response or dump");
  ImportRequest request{NamedBy(call, call.words[0])};
  if (const std::string* output = call.options.Value(kOutput)) request.output = FromDoorDirectory(call, *output);
  std::optional<uint64_t> seed;
  if (std::string fault = SeedNumber(call, seed); !fault.empty()) return call.Fault(fault);
  // Without --seed the seed is 0, so a plain import and one with --seed 0 make the same request.
  request.seed = seed.value_or(0);
  if (const std::string* name = call.options.Value(kEncoding)) {
    // An unknown name is refused here; when the option is absent, the request keeps its own
    // default encoding.
    std::optional<TextEncoding> encoding = TextEncodingNamed(*name);
    if (!encoding) return call.Fault(LongForm(kEncoding) + " wants default, url3986 or base64");
    request.encoding = *encoding;
  }
  return ImportOpenTrivia(request, call.out, call.err);
}

DoorDirectory DirectoryFor(const Invocation& call) {
  // The clock is asked once, here, so the date a command works with stays the same even if
  // midnight passes while it runs.
  pc::HostClock clock;
  return DoorDirectory(DoorDirectoryOf(call), host::Utf8Locale(), clock.Date());
}

int Bulletin(const Invocation& call) {
  const std::string* remove = call.options.Value(kRemove);
  bool reset = call.options.Has(kReset), csv = call.options.Has(kCsv);
  bool page = call.options.Has(kJsonOption) || call.options.Has(kHtmlOption);
  // Each bool adds 0 or 1. --csv with --json makes 2 and is refused; none at all makes 0, and the
  // bulletin is shown as text at the end.
  if (csv + reset + (remove != nullptr) + call.options.Has(kJsonOption) + call.options.Has(kHtmlOption) > 1)
    return call.Fault("bulletin takes one of " + LongForm(kCsv) + ", " + LongForm(kJsonOption) + ", " +
                      LongForm(kHtmlOption) + ", " + LongForm(kRemove) + " and " + LongForm(kReset));
  if (call.options.Has(kOutput) && !page)
    return call.Fault(LongForm(kOutput) + " goes with " + LongForm(kJsonOption) + " or " + LongForm(kHtmlOption));
  if (call.options.Has(kPlayerFile) && !remove)
    return call.Fault(LongForm(kPlayerFile) + " goes with " + LongForm(kRemove) + " " + kRemove.value);
  // Opened only after all the option checks, because finishing a reset changes files and a wrong
  // call must not do that.
  DoorDirectory dir = DirectoryFor(call);
  // A reset an interrupted run left is finished before anything is looked at; a reset asked for goes on.
  if (dir.FinishLeftReset(call.err) != 0 && !reset) return 1;
  if (remove) return dir.RemovePlayer(*remove, call.options.Has(kPlayerFile), call.out, call.err);
  if (reset) return dir.ResetBulletin(call.out, call.err);
  if (page) {
    std::optional<Page> bulletin = dir.BulletinPage(call.err);
    // The reason has already gone to call.err, so only the status is left to give.
    if (!bulletin) return 1;
    const std::string* output = call.options.Value(kOutput);
    return WritePage(RenderPage(*bulletin, FormOf(false, call.options.Has(kJsonOption), call.options.Has(kHtmlOption))),
                     output ? *output : "", call.out, call.err);
  }
  return dir.ShowBulletin(csv, call.out, call.err);
}

int Players(const Invocation& call) {
  DoorDirectory dir = DirectoryFor(call);
  // An unfinished reset would leave some totals from the old season and some from the new, so
  // nothing is listed until it is completed.
  if (dir.FinishLeftReset(call.err) != 0) return 1;
  return dir.ListPlayers(call.out, call.err);
}

constexpr const Option* kCommonOptions[] = {&kDir};
// Each list names the options one command accepts; an option used in a function above must also
// stand in that command's list, or it can never be given.
constexpr const Option* kListOptions[] = {&kCategory};
constexpr const Option* kBuildOptions[] = {&kPick, &kCategory, &kDifficulty, &kNoBalance, &kSeed, &kOutput};
constexpr const Option* kImportOptions[] = {&kEncoding, &kSeed, &kOutput};
constexpr const Option* kBulletinOptions[] = {&kCsv,    &kJsonOption, &kHtmlOption, &kOutput,
                                              &kRemove, &kPlayerFile, &kReset};

// An entry holds the name, the words as shown in the help, the help text, the options, the
// function and the most words allowed. daily and league have no function of their own: nullptr
// stands there, and their own tables of commands come last.
constexpr Command kCommands[] = {
    {"check", "[FILE]",
     "every fault a caller would meet in a question file, a pack, the sysop's screens (.ANS, .ASC) or texts "
     "(LORVO.LNG), with its line",
     {}, Check, 1},
    {"list", "[FILE]", "the questions as callers see them (of a pack, of one category with --category)",
     kListOptions, List, 1},
    {"build", "SOURCE...",
     "a question file from the sysop's own questions or packs (to stdout, or replacing FILE atomically)",
     kBuildOptions, Build, kAnyWords},
    {"packs", "[PACK...]", "each pack's header, categories and counts (without names, the packs the door came with)",
     {}, Packs, kAnyWords},
    {"import", "FILE", "a pack from an Open Trivia Database response or dump (JSON)", kImportOptions, Import, 1},
    {"bulletin", "", "the winners bulletin as callers see it, every record ranked", kBulletinOptions, Bulletin, 0},
    {"players", "", "every player file: player, last visit, total, names sharing it", {}, Players, 0},
    {"texts", "", "the caller's texts as built in, each with its context: a starting LORVO.LNG, to stdout", {},
     Texts, 0},
    {"daily", "", "the daily challenge's boards, the day's set, a player's entries removed, CSV", kDailyOptions,
     nullptr, 0, kDailyCommands},
    {"league", "", "a league of boards over FTN mail: its folder and keys, members, the toss, the standings",
     kLeagueOptions, nullptr, 0, kLeagueCommands},
};

// The options every command shares are given once here, and the closing text is the general help.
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
