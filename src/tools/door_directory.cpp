#include "tools/door_directory.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

#include "door/config_file.h"
#include "door/door.h"
#include "door/number_text.h"
#include "game/bulletin.h"
#include "game/game_texts.h"
#include "game/player_file.h"
#include "game/season.h"
#include "game/trivia.h"
#include "pc/cp437.h"
#include "pc/text.h"
#include "tools/question_list.h"

namespace tools {

namespace {

int Fail(std::ostream& err, const std::string& text) {
  err << "lorvo-sysop: " << text << "\n";
  return 1;
}

std::string Trimmed(std::string_view text) { return std::string(pc::Trimmed(text)); }

bool SameFileName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

/// The text of a player file's record k, empty beyond the end (as the door reads it).
std::string Record(const std::string& bytes, size_t k) {
  const size_t at = (k - 1) * game::kPlayerRecordLength;
  return at < bytes.size() ? game::PlayerRecordText(bytes.substr(at, game::kPlayerRecordLength)) : std::string();
}

/// A file's name as the directory holds it (its letters' case may differ).
std::string EntryName(const pc::DosFiles& files, const std::string& dos_name) {
  const std::string host_path = files.Resolve(dos_name).host_path;
  return host_path.substr(host_path.find_last_of('/') + 1);
}

/// The file a name plays from, as the door chooses it; empty when every name
/// beside its usual one is taken by other files. Names whose usual files
/// have the same name (in any case) choose the same file, and no name plays
/// from another's.
std::string PlayedFrom(const pc::DosFiles& files, const std::string& name) {
  return game::ChoosePlayerFile(files, name, game::kQuestionFileName).file;
}

bool SameUsualFile(std::string_view a, std::string_view b) {
  return SameFileName(game::PlayerFileName(std::string(a)), game::PlayerFileName(std::string(b)));
}

/// Opens the bulletin under the door's lock and reads it; why it is missing
/// or no bulletin, or empty when it is one.
[[nodiscard]] std::string ReadLockedBulletin(const pc::DosFiles& files, pc::RecordFile& file, std::string& bytes) {
  int error = file.Open(files, game::kBulletinFileName, game::kBulletinRecordLength, false, true);
  if (error != pc::doserr::kNone)
    return std::string(game::kBulletinFileName) + (error == pc::doserr::kFileNotFound
                                                       ? ": there is no bulletin yet (no visit has ended here)"
                                                       : ": cannot be read");
  bytes = file.Bytes();
  std::string fault = game::BulletinFault(bytes);
  if (!fault.empty())
    return std::string(game::kBulletinFileName) + " is not a winners bulletin: " + fault + "; nothing changed";
  return {};
}

/// ReadLockedBulletin; false (and why, on `err`) when it is missing or no bulletin.
[[nodiscard]] bool LockBulletin(const pc::DosFiles& files, pc::RecordFile& file, std::string& bytes,
                                std::ostream& err) {
  std::string refused = ReadLockedBulletin(files, file, bytes);
  if (!refused.empty()) Fail(err, refused);
  return refused.empty();
}

/// The size of a file in the door's directory.
uint64_t SizeOf(const pc::DosFiles& files, const std::string& name) {
  pc::FileStatus st;
  return files.file_system().Status(files.HostPath(name), st) == 0 ? st.size : 0;
}

/// Tells each player file whose total a reset could not set back, and a mark
/// that may not have gone: 1 when any, else 0.
int TotalsNotReset(const game::ResetOutcome& outcome, std::ostream& err) {
  for (const auto& [file, why] : outcome.not_reset) Fail(err, "could not set the total in " + file + " back to 0: " + why);
  if (!outcome.mark_stays.empty())
    Fail(err, std::string(game::kResetMarkName) + " could not be removed: " + outcome.mark_stays +
                  "; remove it, or the next run or door resets the season again");
  return outcome.not_reset.empty() && outcome.mark_stays.empty() ? 0 : 1;
}

}  // namespace

DoorDirectory::DoorDirectory(std::string path, bool utf8, std::string today)
    : files_(std::move(path)), utf8_(utf8), today_(std::move(today)) {}

DoorDirectory::DoorDirectory(pc::FileSystem& file_system, std::string path, bool utf8, std::string today)
    : files_(file_system, std::move(path)), utf8_(utf8), today_(std::move(today)) {}

int DoorDirectory::FinishLeftReset(std::ostream& err) const {
  std::optional<game::ResetOutcome> finished = game::FinishLeftReset(files_, today_);
  if (!finished) return 0;
  if (!finished->failure.empty())
    return Fail(err, "a reset of the season was left unfinished and cannot be finished: " + finished->failure);
  err << "lorvo-sysop: finished the reset of the season that an interrupted run left (the bulletin kept as "
      << finished->copy << ")\n";
  TotalsNotReset(*finished, err);
  return 0;
}

void DoorDirectory::Line(std::ostream& out, const std::string& cp437) const {
  out << pc::Cp437ToDisplay(cp437, utf8_) << "\n";
}

std::string DoorDirectory::BbsName() const {
  std::optional<std::string> config = files_.ReadFile(door::kConfigFileName, nullptr, door::kDoorFileLimit);
  return config ? door::ParseConfigFile(*config).bbs_name : std::string();
}

std::optional<game::BulletinListing> DoorDirectory::RankedBulletin(std::ostream& err) const {
  std::string bytes;
  {
    pc::RecordFile file;
    if (!LockBulletin(files_, file, bytes, err)) return std::nullopt;
  }
  const std::vector<game::BulletinRecord> records = game::ParseBulletinRecords(bytes);
  // Every record, in the order the door ranks its hundred highest.
  return game::RankBulletin(records, std::nullopt, records.size());
}

int DoorDirectory::ShowBulletin(bool csv, std::ostream& out, std::ostream& err) const {
  const std::optional<game::BulletinListing> listing = RankedBulletin(err);
  if (!listing) return 1;
  const game::BulletinListing& ranked = *listing;
  if (csv) {
    out << "rank,name,total,date\r\n";
    for (const game::RankedRecord& entry : ranked.highest) {
      const game::BulletinRecord& r = entry.record;
      out << entry.place << "," << CsvField(pc::Cp437ToDisplay(Trimmed(game::ShownName(r.name)), true)) << ","
          << Trimmed(door::NumberText(r.score)) << "," << CsvField(r.date) << "\r\n";
    }
    return 0;
  }
  Line(out, CentredLine(game::BulletinHeading(BbsName(), today_)));
  Line(out, CentredLine(std::string(game::kBulletinRuleWidth, '*')));
  for (const game::RankedRecord& entry : ranked.highest)
    Line(out, std::string(game::kBulletinListingColumn - 1, ' ') + game::BulletinLine(entry.record));
  return 0;
}

std::optional<Page> DoorDirectory::BulletinPage(std::ostream& err) const {
  const std::optional<game::BulletinListing> ranked = RankedBulletin(err);
  if (!ranked) return std::nullopt;
  Page page;
  page.title = "Lorvo Trivia winners";
  page.subtitle = "As of " + today_ + ".";
  PageTable table{"Every player", {{"#", "rank", true}, {"Player", "name", false}, {"Total", "total", true},
                                   {"Last played", "date", false}}};
  table.key = "bulletin";
  for (const game::RankedRecord& entry : ranked->highest)
    table.rows.push_back({std::to_string(entry.place), std::string(Trimmed(entry.record.name)),
                          std::string(Trimmed(door::NumberText(entry.record.score))), entry.record.date});
  page.tables.push_back(std::move(table));
  return page;
}

int DoorDirectory::RemovePlayer(const std::string& name, bool with_player_file, std::ostream& out,
                                std::ostream& err) const {
  RemovalFacts facts;
  facts.name = name;
  facts.with_player_file = with_player_file;
  // The file the door has him play from, chosen before any lock is taken:
  // reading a file this process holds locked would let go of its lock.
  if (with_player_file) {
    const std::string chosen = PlayedFrom(files_, std::string(pc::Trimmed(name)));
    if (!chosen.empty()) facts.player_file = EntryName(files_, chosen);
  }
  // The door's order: the player file, then the bulletin.
  pc::RecordFile player_lock, bulletin_lock;
  if (!facts.player_file.empty()) {
    int opened = player_lock.Open(files_, facts.player_file, game::kPlayerRecordLength, false, true);
    if (opened != pc::doserr::kNone && opened != pc::doserr::kFileNotFound)
      return Fail(err, facts.player_file + ": cannot be opened; nothing changed");
    if (opened == pc::doserr::kNone) facts.player_bytes = player_lock.Bytes();
  }
  if (files_.Resolve(game::kBulletinFileName).exists)
    facts.bulletin_refused = ReadLockedBulletin(files_, bulletin_lock, facts.bulletin);

  const RemovalPlan plan = PlanRemoval(facts, utf8_);
  if (!plan.refused.empty()) return Fail(err, plan.refused);
  if (plan.removed > 0) {
    int written = files_.ReplaceFile(game::kBulletinFileName, plan.kept);
    if (written != pc::doserr::kNone)
      return Fail(err, "could not write " + std::string(game::kBulletinFileName) + ": " +
                           pc::WriteFailureText(written) + "; nothing changed");
    out << plan.records_note;
  }
  if (plan.remove_player_file && files_.file_system().Remove(files_.HostPath(facts.player_file)) != 0)
    return Fail(err, "could not remove " + facts.player_file);
  out << plan.player_note;
  return 0;
}

namespace {

/// Why the player file may not go although it is there: it is not a player
/// file, or another name made it; empty when it may.
std::string PlayerFileRefusal(const RemovalFacts& facts, std::string_view key, bool utf8) {
  const std::string& file = facts.player_file;
  std::string fault = game::PlayerFileFault(*facts.player_bytes);
  if (!fault.empty()) return file + " is not a player file: " + fault + "; nothing changed";
  std::string owner = Record(*facts.player_bytes, 1);
  if (game::BulletinNameKey(owner) != key)
    return file + " is the player file of " + pc::Cp437ToDisplay(owner, utf8) + ", who shares it; nothing changed";
  return {};
}

/// Takes the name's records out of the bulletin into the plan; the other
/// names on it that play from his usual file, for the sysop.
std::string TakeOutRecords(const RemovalFacts& facts, std::string_view key, bool utf8, RemovalPlan& plan) {
  const std::string caller(pc::Trimmed(facts.name));
  std::string sharing;
  game::ForEachBulletinRecord(facts.bulletin, [&](size_t, std::string_view record) {
    const std::string_view other = game::BulletinNameKey(record);
    if (other == key) {
      ++plan.removed;
    } else {
      plan.kept += record;
      if (SameUsualFile(other, caller)) sharing += (sharing.empty() ? "" : ", ") + pc::Cp437ToDisplay(other, utf8);
    }
    return true;
  });
  return sharing;
}

/// What is told of a player file that is not there, after "there is" or as a sentence of its own.
std::string NoPlayerFile(const RemovalFacts& facts, const std::string& shown) {
  return facts.player_file.empty()
             ? "\"" + shown + "\" has no player file: his usual one and the names beside it are other files"
             : "there is no player file " + facts.player_file;
}

}  // namespace

RemovalPlan PlanRemoval(const RemovalFacts& facts, bool utf8) {
  RemovalPlan plan;
  const std::string_view key = game::BulletinNameKey(facts.name);
  const bool player_there = facts.player_bytes.has_value();
  if (player_there) plan.refused = PlayerFileRefusal(facts, key, utf8);
  if (plan.refused.empty()) plan.refused = facts.bulletin_refused;
  if (!plan.refused.empty()) return plan;

  const std::string sharing = TakeOutRecords(facts, key, utf8, plan);
  const std::string shown = pc::Cp437ToDisplay(facts.name, utf8);
  if (plan.removed == 0 && !player_there) {
    plan.refused = std::string(game::kBulletinFileName) + " holds no record of \"" + shown + "\"" +
                   (facts.with_player_file ? " and " + NoPlayerFile(facts, shown) : "");
    return plan;
  }
  if (player_there && !sharing.empty()) {
    plan.refused = facts.player_file + " is also the player file of " + sharing + "; nothing changed";
    return plan;
  }
  plan.records_note = "Removed " + std::to_string(plan.removed) + (plan.removed == 1 ? " record" : " records") +
                      " of \"" + shown + "\" from " + game::kBulletinFileName + ".\n";
  plan.remove_player_file = player_there;
  if (player_there) {
    plan.player_note = "Removed " + facts.player_file + ".\n";
  } else if (facts.with_player_file) {
    std::string none = NoPlayerFile(facts, shown);
    none[0] = pc::UpperCase(none[0]);  // a sentence of its own
    plan.player_note = none + ".\n";
  }
  return plan;
}

int DoorDirectory::ResetBulletin(std::ostream& out, std::ostream& err) const {
  std::optional<std::vector<PlayerEntry>> found = PlayerFiles(err);
  if (!found) return 1;
  std::vector<std::string> players;
  for (const PlayerEntry& p : *found) players.push_back(p.file);
  const game::ResetOutcome outcome = game::ResetSeason(files_, players, today_);
  if (!outcome.failure.empty()) return Fail(err, outcome.failure);
  out << "Kept the bulletin (" << outcome.records << (outcome.records == 1 ? " record) as " : " records) as ")
      << outcome.copy << "; " << game::kBulletinFileName << " is empty.\n";
  out << "Set " << outcome.totals_reset << (outcome.totals_reset == 1 ? " player's total" : " players' totals")
      << " back to 0.\n";
  return TotalsNotReset(outcome, err);
}

std::optional<std::vector<PlayerEntry>> DoorDirectory::PlayerFiles(std::ostream& err) const {
  std::vector<PlayerEntry> players;
  std::optional<std::vector<std::string>> names = game::PlayerFileCandidates(files_);
  if (!names) {
    Fail(err, files_.current_directory() + ": the directory cannot be read");
    return std::nullopt;
  }
  for (const std::string& name : *names) {
    int error = pc::doserr::kNone;
    std::optional<std::string> read = files_.ReadFile(name, &error, game::kPlayerFileReadLimit);
    if (!read) {
      err << "lorvo-sysop: " << name
          << (error == pc::doserr::kInsufficientMemory
                  ? " is not a player file (" + std::to_string(SizeOf(files_, name)) + " bytes)"
                  : std::string(" cannot be read"))
          << "; left out\n";
      continue;
    }
    const std::string& bytes = *read;
    std::string fault = game::PlayerFileFault(bytes);
    if (!fault.empty()) {
      err << "lorvo-sysop: " << name << " is not a player file (" << fault << "); left out\n";
      continue;
    }
    players.push_back({name, Record(bytes, 1), Record(bytes, 2), Trimmed(Record(bytes, 3))});
  }
  return players;
}

int DoorDirectory::ListPlayers(std::ostream& out, std::ostream& err) const {
  std::optional<std::vector<PlayerEntry>> found = PlayerFiles(err);
  if (!found) return 1;
  const std::vector<PlayerEntry>& players = *found;
  // The names on the bulletin that play from each file (by the file's name
  // in capitals), each file chosen as the door chooses it: a file beside a
  // usual one that is not a player file is played from too.
  std::map<std::string, std::vector<std::string>> playing;
  std::map<std::string, std::string> chosen;  // a usual file's name in capitals, and the file played from
  std::optional<std::string> bulletin = files_.ReadFile(game::kBulletinFileName);
  if (bulletin && game::BulletinFault(*bulletin).empty()) {
    for (const game::BulletinRecord& r : game::ParseBulletinRecords(*bulletin)) {
      const std::string name(game::BulletinNameKey(r.name));
      auto [it, added] = chosen.try_emplace(pc::UpperCase(game::PlayerFileName(name)));
      if (added) it->second = pc::UpperCase(PlayedFrom(files_, name));
      if (!it->second.empty()) playing[it->second].push_back(name);
    }
  }
  char row[256];
  std::snprintf(row, sizeof row, "%-12s  %-25s  %-10s  %7s  %s", "File", "Player", "Last visit", "Total",
                "Also playing from it");
  out << row << "\n";
  for (const PlayerEntry& p : players) {
    std::string shared;
    for (const std::string& n : playing[pc::UpperCase(p.file)])
      if (n != game::BulletinNameKey(p.name)) shared += (shared.empty() ? "" : ", ") + game::ShownName(n);
    // Columns widened, never cut: a record the door never wrote (no date yet) keeps them.
    auto padded = [](std::string text, size_t width) {
      text.resize(std::max(text.size(), width), ' ');
      return text;
    };
    std::snprintf(row, sizeof row, "%-12s  ", p.file.c_str());
    std::string total = p.total.empty() ? "-" : p.total;
    total.insert(0, 7 - std::min<size_t>(7, total.size()), ' ');
    Line(out, row + padded(game::ShownName(p.name), game::kBulletinNameLength) + "  " +
                  padded(p.date, game::kBulletinDateLength) + "  " + total + "  " + shared);
  }
  return 0;
}

std::string CsvField(const std::string& utf8) {
  std::string text = utf8;
  if (!text.empty() && std::string("=+-@").find(text[0]) != std::string::npos) text.insert(0, "'");
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace tools
