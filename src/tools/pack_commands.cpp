#include "tools/pack_commands.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

#include "door/number_text.h"
#include "game/question_file.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/record_file.h"
#include "pc/text.h"
#include "tools/fault_report.h"
#include "tools/key_index.h"
#include "tools/line_stream.h"
#include "tools/question_list.h"

namespace tools {

namespace {

constexpr const char* kTool = "lorvo-sysop: ";

/// The file opened a line at a time; nothing, with the reason told, when it cannot be.
std::unique_ptr<LineStream> Open(const NamedFile& f, LineEnds ends, std::ostream& err) {
  pc::DosFiles files(f.directory);
  auto in = std::make_unique<LineStream>(files, f.name, ends);
  if (in->error() == pc::doserr::kNone) return in;
  const int error = in->error();
  err << kTool << f.shown
      << (error == pc::doserr::kFileNotFound || error == pc::doserr::kPathNotFound ? ": no such file"
                                                                                   : ": cannot be read")
      << "\n";
  return nullptr;
}

/// A read that failed part way: told, and the command fails.
bool ReadToTheEnd(const LineStream& in, const NamedFile& f, std::ostream& err) {
  if (in.error() == pc::doserr::kNone) return true;
  err << kTool << f.shown << ": cannot be read to its end\n";
  return false;
}

/// True when the file's first line with text is a number: the door's question file, not a source.
bool IsQuestionFile(LineStream& in) {
  StreamLine line;
  while (in.Next(line)) {
    std::string_view text = line.text;
    if (line.number == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (pc::Trimmed(text, " \t").empty()) continue;
    return PlainNumber(text);
  }
  return true;
}

/// Reads a source through a SourceReader, to its end or until `*stop` is
/// set; false when the file could not be read to there.
bool ReadSource(LineStream& in, SourceReader& reader, const bool* stop = nullptr) {
  StreamLine line;
  auto stopped = [stop] { return stop != nullptr && *stop; };
  while (!stopped() && in.Next(line)) reader.Line(line);
  if (!stopped()) reader.Finish();
  return in.error() == pc::doserr::kNone;
}

int CheckQuestions(const NamedFile& f, Terminal terminal, std::ostream& out, std::ostream& err) {
  std::unique_ptr<LineStream> in = Open(f, LineEnds::kDoor, err);
  if (!in) return 1;
  FaultReport report(out, f.shown, [&](const std::string& text) { return pc::Cp437ToDisplay(text, terminal.utf8); });
  const size_t lines = CheckQuestionLines(*in, [&](const Fault& fault) { report.Add(fault); });
  report.Flush();
  if (!ReadToTheEnd(*in, f, err)) return 1;
  if (report.count() > 0) {
    out << f.shown << ": " << Plural(report.count(), "fault", "faults") << "\n";
    return 1;
  }
  out << f.shown << ": sound, " << Plural(lines / game::kQuestionRecordLines - 1, "question", "questions") << "\n";
  return 0;
}

int CheckSource(const NamedFile& f, std::ostream& out, std::ostream& err) {
  std::unique_ptr<LineStream> in = Open(f, LineEnds::kSource, err);
  if (!in) return 1;
  FaultReport report(out, f.shown);
  KeyIndex seen;
  uint64_t questions = 0;
  std::vector<std::string> categories;
  // Each question is looked up in the index once the next block has been
  // read, its slot fetched from memory meanwhile (in a big pack nearly every
  // look-up misses the caches); what it finds is told before anything of the
  // next block, so the faults keep the order of the lines.
  struct Waiting {
    uint64_t hash = 0;
    size_t line = 0;
    std::string category;
  } waiting;
  size_t last_category = 0;  // where the last question's category is in `categories`
  auto look_up = [&] {
    if (waiting.line == 0) return;
    const size_t line = std::exchange(waiting.line, 0);
    if (size_t first = seen.Note(waiting.hash, line))
      return report.Add({line, "the same question as at line " + std::to_string(first)});
    ++questions;
    // Questions come a category at a time: the last one's first.
    if (last_category < categories.size() && categories[last_category] == waiting.category) return;
    last_category = static_cast<size_t>(std::find(categories.begin(), categories.end(), waiting.category) -
                                        categories.begin());
    if (last_category == categories.size()) categories.push_back(waiting.category);
  };
  SourceReader reader(
      [&](const SourceQuestion& q) {
        look_up();
        seen.Prefetch(q.hash);
        waiting.hash = q.hash;
        waiting.line = q.line;
        if (waiting.category != q.category) waiting.category = q.category;
      },
      [&](const Fault& fault) {
        look_up();
        report.Add(fault);
      });
  const bool whole = ReadSource(*in, reader);
  look_up();
  report.Flush();
  if (!whole) return ReadToTheEnd(*in, f, err) ? 0 : 1;  // told why
  if (report.count() > 0) {
    out << f.shown << ": " << Plural(report.count(), "fault", "faults") << "\n";
    return 1;
  }
  out << f.shown << ": sound, " << Plural(questions, "question", "questions");
  if (reader.has_directives()) out << " in " << Plural(categories.size(), "category", "categories");
  out << "\n";
  return 0;
}

/// The pick's history beside the built file, held under its lock from the
/// read to the write, as a door holds the files it writes.
class HeldHistory {
 public:
  /// Opens (making it when missing) and locks it, and reads it.
  bool Take(const pc::DosFiles& files, const std::string& name, std::ostream& err) {
    name_ = name;
    int opened = lock_.Open(files, name, 1, true, true);
    if (opened != pc::doserr::kNone) {
      err << kTool << "could not hold " << name << ": " << pc::WriteFailureText(opened) << "\n";
      return false;
    }
    const std::string bytes = lock_.Bytes();
    if (!bytes.empty() && !history_.Read(bytes)) {
      err << kTool << name << " is not a history of picks; move it away to start one afresh\n";
      return false;
    }
    return true;
  }
  PickHistory& history() { return history_; }
  /// Replaces it with `next`, then lets go of the lock.
  bool Store(const pc::DosFiles& files, const PickHistory& next, std::ostream& err) {
    int written = files.ReplaceFile(name_, next.Bytes());
    lock_.Close();
    if (written == pc::doserr::kNone) return true;
    err << kTool << "could not write " << name_ << ": " << pc::WriteFailureText(written) << "\n";
    return false;
  }

 private:
  std::string name_;
  pc::RecordFile lock_;
  PickHistory history_;
};

/// The hashes of the questions the file to be replaced plays now.
PickHistory PlayedNow(const pc::DosFiles& files, const std::string& output) {
  PickHistory played;
  if (std::optional<std::string> bytes = files.ReadFile(output, nullptr, game::kQuestionFileLimit)) {
    game::QuestionFile file;
    file.Load(std::move(*bytes));
    for (size_t k = 0; k < file.record_count(); ++k) {
      game::QuestionRecord r = file.Record(k);
      if (static_cast<float>(door::TextValue(r.numberLine)) != game::kCycleEndNumber) played.Add(QuestionHash(r));
    }
  }
  return played;
}

/// The question whose block starts at `at` in its source, read again.
std::optional<SourceQuestion> ReadAgain(const std::string& source, const PickedQuestion& at) {
  pc::DosFiles here(".");
  constexpr size_t kQuestionChunk = 4 << 10;  // a block, and more read when it is longer
  LineStream in(here, source, LineEnds::kSource, at.offset, at.line, kQuestionChunk);
  std::optional<SourceQuestion> found;
  SourceReader reader([&](const SourceQuestion& q) { found = q; }, [](const Fault&) {});
  StreamLine line;
  while (!found && in.Next(line)) reader.Line(line);
  if (!found) reader.Finish();
  if (found && (found->line != at.line || found->hash != at.hash)) return std::nullopt;
  return found;
}

/// Writes the built file where it goes; 0, or 1 with the reason told.
int WriteBuilt(const BuildRequest& r, const std::string& bytes, size_t questions, std::ostream& out,
               std::ostream& err) {
  if (r.output.empty()) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  int written = pc::DosFiles(".").ReplaceFile(r.output, bytes);
  if (written != pc::doserr::kNone) {
    err << kTool << "could not write " << r.output << ": " << pc::WriteFailureText(written) << "\n";
    return 1;
  }
  out << "Wrote " << r.output << ": " << Plural(questions, "question", "questions") << ".\n";
  return 0;
}

/// Reads every source, handing each sound question on; false when a fault
/// was told or a source could not be read whole. `stop` ends the reading.
bool ReadSources(const BuildRequest& r, const std::function<void(const SourceQuestion&, size_t)>& take,
                 std::ostream& err, const bool* stop = nullptr) {
  bool sound = true;
  for (size_t s = 0; s < r.sources.size() && !(stop && *stop); ++s) {
    const NamedFile f{".", r.sources[s], r.sources[s]};
    std::unique_ptr<LineStream> in = Open(f, LineEnds::kSource, err);
    if (!in) return false;
    FaultReport report(err, f.shown);
    SourceReader reader([&](const SourceQuestion& q) { take(q, s); }, [&](const Fault& fault) { report.Add(fault); });
    if (!ReadSource(*in, reader, stop)) return ReadToTheEnd(*in, f, err);  // false: told why
    report.Flush();
    sound = sound && report.count() == 0;
  }
  return sound;
}

int BuildWhole(const BuildRequest& r, std::ostream& out, std::ostream& err) {
  std::vector<SourceQuestion> pool;
  bool too_many = false;
  const bool sound = ReadSources(
      r,
      [&](const SourceQuestion& q, size_t s) {
        if (pool.size() < static_cast<size_t>(kMostQuestions)) return pool.push_back(q);
        // Told at once, and the rest is not read: no file can hold it all.
        err << r.sources[s] << ":" << q.line << ": question " << kMostQuestions + 1
            << ": a question file plays at most " << kMostQuestions << " questions; take a set of them with --pick "
            << kMostQuestions << "\n";
        too_many = true;
      },
      err, &too_many);
  if (!sound || too_many) {
    err << kTool << "nothing written\n";
    return 1;
  }
  if (pool.empty()) {
    err << kTool << "the sources hold no questions\n";
    return 2;
  }
  return WriteBuilt(r, QuestionFileBytes(pool), pool.size(), out, err);
}

int BuildPick(const BuildRequest& r, std::ostream& out, std::ostream& err) {
  pc::DosFiles here(".");
  HeldHistory held;
  if (!r.output.empty() && !held.Take(here, HistoryName(r.output), err)) return 1;
  const PickHistory played = r.output.empty() ? PickHistory() : PlayedNow(here, r.output);
  std::mt19937_64 random(r.seed ? *r.seed : std::random_device{}());
  PickPlanner planner(r.pick, held.history(), played, random);
  const bool sound = ReadSources(
      r,
      [&](const SourceQuestion& q, size_t s) {
        if (r.filter.Allows(q)) planner.Offer(q, s, r.balance ? q.category : std::string_view());
      },
      err);
  if (!sound) {
    err << kTool << "nothing written\n";
    return 1;
  }
  if (planner.offered() == 0) {
    err << kTool << (r.filter.categories.empty() && r.filter.difficulties.empty()
                         ? "the sources hold no questions\n"
                         : "no question of the sources passes --category and --difficulty\n");
    return 1;
  }
  bool cycle_ended = false;
  std::vector<PickedQuestion> picked = planner.Choose(cycle_ended);
  std::vector<SourceQuestion> chosen;
  for (const PickedQuestion& p : picked) {
    std::optional<SourceQuestion> q = ReadAgain(r.sources[p.source], p);
    if (!q) {
      err << kTool << r.sources[p.source] << " changed while it was read; nothing written\n";
      return 1;
    }
    chosen.push_back(std::move(*q));
  }
  if (WriteBuilt(r, QuestionFileBytes(chosen), chosen.size(), out, err) != 0) return 1;
  if (r.output.empty()) return 0;
  // A cycle that ended starts the next with tonight's set; else the set, and
  // the one played until now, join the cycle's.
  PickHistory& next = held.history();
  if (cycle_ended) next.Clear();
  else next.Merge(played);
  for (const PickedQuestion& p : picked) next.Add(p.hash);
  return held.Store(here, next, err) ? 0 : 1;
}

/// Counts of questions by difficulty, and of two-choice ones.
struct Counts {
  uint64_t total = 0, two_choice = 0;
  std::array<uint64_t, 4> by_difficulty{};  // none, easy, medium, hard
  void Add(const SourceQuestion& q) {
    ++total;
    two_choice += q.choice_count == 2;
    ++by_difficulty[static_cast<size_t>(q.difficulty)];
  }
  void Add(const Counts& c) {
    total += c.total;
    two_choice += c.two_choice;
    for (size_t d = 0; d < c.by_difficulty.size(); ++d) by_difficulty[d] += c.by_difficulty[d];
  }
};

std::string CountsText(const Counts& c) {
  std::string text = Plural(c.total, "question", "questions") + " (";
  for (Difficulty d : {Difficulty::kEasy, Difficulty::kMedium, Difficulty::kHard})
    text += std::string(DifficultyName(d)) + " " + std::to_string(c.by_difficulty[static_cast<size_t>(d)]) + ", ";
  if (c.by_difficulty[0] > 0) text += "no difficulty " + std::to_string(c.by_difficulty[0]) + ", ";
  return text + "two-choice " + std::to_string(c.two_choice) + ")";
}

void ShowCategories(const std::vector<std::pair<std::string, Counts>>& categories, std::ostream& out) {
  for (const auto& [name, counts] : categories)
    out << "  " << (name.empty() ? "(no category)" : name) << ": " << CountsText(counts) << "\n";
}

Counts& CountsOf(std::vector<std::pair<std::string, Counts>>& categories, const std::string& name) {
  for (auto& [n, c] : categories)
    if (n == name) return c;
  return categories.emplace_back(name, Counts{}).second;
}

}  // namespace

std::string HistoryName(const std::string& output) { return output + ".history"; }

int CheckFile(const NamedFile& f, Terminal terminal, std::ostream& out, std::ostream& err) {
  std::unique_ptr<LineStream> first = Open(f, LineEnds::kSource, err);
  if (!first) return 1;
  const bool question_file = IsQuestionFile(*first);
  first.reset();
  return question_file ? CheckQuestions(f, terminal, out, err) : CheckSource(f, out, err);
}

int ListFile(const NamedFile& f, const std::optional<std::string>& category, Terminal terminal, std::ostream& out,
             std::ostream& err) {
  std::unique_ptr<LineStream> in = Open(f, LineEnds::kSource, err);
  if (!in) return 1;
  auto show = [&](const std::string& line) { out << pc::Cp437ToDisplay(line, terminal.utf8) << "\n"; };
  if (IsQuestionFile(*in)) {
    if (category) {
      err << kTool << f.shown << " is a question file, which has no categories: --category lists a pack\n";
      return 2;
    }
    std::optional<std::string> bytes = pc::DosFiles(f.directory).ReadFile(f.name);
    if (!bytes) {
      err << kTool << f.shown << ": cannot be read\n";
      return 1;
    }
    for (const std::string& line : ListQuestions(*bytes)) show(line);
    return 0;
  }
  in = Open(f, LineEnds::kSource, err);
  if (!in) return 1;
  PickFilter filter;
  if (category) filter.categories.push_back(*category);
  int number = 0;
  bool first = true;
  SourceReader reader(
      [&](const SourceQuestion& q) {
        ++number;
        if (!filter.Allows(q)) return;
        if (!first) show("");
        first = false;
        for (const std::string& line : ListRecord(LayOut(q, number))) show(line);
      },
      [](const Fault&) {});
  if (!ReadSource(*in, reader)) return ReadToTheEnd(*in, f, err) ? 0 : 1;  // told why
  if (first && category) err << kTool << f.shown << " has no question in the category " << *category << "\n";
  return 0;
}

int BuildQuestionFile(const BuildRequest& r, std::ostream& out, std::ostream& err) {
  return r.pick > 0 ? BuildPick(r, out, err) : BuildWhole(r, out, err);
}

int ShowPacks(const std::vector<std::string>& packs, std::ostream& out, std::ostream& err) {
  std::vector<std::pair<std::string, Counts>> all;
  int status = 0;
  for (const std::string& pack : packs) {
    const NamedFile f{".", pack, pack};
    std::unique_ptr<LineStream> in = Open(f, LineEnds::kSource, err);
    if (!in) {
      status = 1;
      continue;
    }
    std::vector<std::pair<std::string, Counts>> categories;
    uint64_t faults = 0;
    SourceReader reader(
        [&](const SourceQuestion& q) {
          CountsOf(categories, q.category).Add(q);
          CountsOf(all, q.category).Add(q);
        },
        [&](const Fault&) { ++faults; });
    if (!ReadSource(*in, reader)) status = ReadToTheEnd(*in, f, err) ? status : 1;
    const PackHeader& h = reader.header();
    out << pack << ": " << (h.title.empty() ? "(no title)" : h.title) << "\n";
    for (const auto& [key, value] : {std::pair{"author", &h.author}, {"licence", &h.licence}, {"source", &h.source}})
      if (!value->empty()) out << "  " << key << ": " << *value << "\n";
    Counts total;
    for (const auto& [name, c] : categories) total.Add(c);
    out << "  " << CountsText(total) << "\n";
    ShowCategories(categories, out);
    if (faults > 0) {
      out << "  " << Plural(faults, "fault", "faults") << " left questions out: see lorvo-sysop check " << pack << "\n";
      status = 1;
    }
  }
  if (packs.size() > 1) {
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out << "All " << packs.size() << " packs, by category:\n";
    ShowCategories(all, out);
  }
  return status;
}

}  // namespace tools
