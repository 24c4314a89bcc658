/*
 * Carries out the league commands on one board's league folder and reads what is kept there. A
 * command other than Init opens a Session, which holds the folder's lock and the loaded settings,
 * state, member list and, once needed, results; it works on these and writes back what changed. A
 * toss checks what lies in the inbound boxes, then applies it, refuses it or leaves it, and places
 * sealed files in the peers' outbound boxes. The coordinator makes sets, merges results and sends
 * standings, while a member keeps what the coordinator sends and sends its own results. Sealing
 * raises a sequence number in the state, so the state must be saved afterwards.
 */
#include "league/league.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include "daily/scoring.h"
#include "game/bulletin.h"
#include "game/question_file.h"
#include "game/trivia.h"
#include "league/fields.h"
#include "league/keys.h"
#include "league/mailbox.h"
#include "league/own_results.h"
#include "pc/dos_files.h"
#include "pc/file_system.h"
#include "pc/text.h"

namespace league {

namespace {

constexpr const char* kSecretKeyFile = "secret.key";
constexpr const char* kPublicKeyFile = "public.key";
constexpr const char* kMembersFile = "members.lvl";
constexpr const char* kStandingsFile = "standings.lvl";
constexpr const char* kResultsFile = "results";
constexpr const char* kLockFile = "lock";
constexpr const char* kRefused = "refused";
constexpr const char* kSets = "sets";
constexpr const char* kJoins = "joins";
/// The largest file of the board's own: the merged results of a season.
constexpr size_t kMostOwnFile = 64 << 20;
/// Result records in one file sent.
constexpr size_t kResultsPerFile = 1000;
/// Days a question stays out of new sets, while the pool allows.
constexpr int kFreshDays = 30;

// A day has one set file, and its being there is also the proof that the day had a league set:
// ApplyResults and MergeOwn drop games of a day without one.
std::string SetName(DayNumber day) { return std::string(kSets) + "/" + DayText(day) + ".lvl"; }
std::string JoinName(const std::string& tag) { return std::string(kJoins) + "/" + tag + ".lvl"; }

/// The UTC time as YYYYMMDD-HHMMSS, for the names of refused files.
std::string Stamp(int64_t unix_time) {
  time_t t = static_cast<time_t>(unix_time);
  struct tm utc {};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

// How many days before and after today a file of a kind may be dated. Results have {3, 1}: if
// today is day 100, days 97 to 101 pass. Check uses it on what comes, SendResults to leave out
// what the coordinator would refuse.
DayWindow WindowOf(Kind kind) {
  switch (kind) {
    case Kind::kJoin:
    case Kind::kMembers: return {30, 1};
    // Must stay at least as wide as the settings allow sets to be sent ahead: ReadConfigText takes
    // up to 30 days, and 31 leaves one day for boards whose dates differ.
    case Kind::kSet: return {1, 31};
    case Kind::kResult: return {3, 1};
    case Kind::kStandings: return {7, 1};
  }
  return {0, 0};
}

std::string LeagueFolder(const std::string& door_dir, const std::string& name) { return door_dir + "/league/" + name; }

/// What a command holds while it works: the lock and the loaded files.
struct League::Session {
  // The lock is held through this open file, so it stays here until the command is done.
  std::unique_ptr<pc::File> lock;
  LeagueConfig config;
  TossState state;
  SecretKey secret;
  MemberList members;
  // The sequence number of the member list kept, 0 when there is none; ApplyMembers takes only a
  // list with a higher one.
  uint64_t members_seq = 0;
  ResultTable results;
  bool results_loaded = false;
  // Set when a merge changed the table, so that a toss without news does not write the results
  // file again.
  bool results_changed = false;
  /// Result files merged from the inbound boxes: removed once the merge is on the disk.
  std::vector<std::string> merged;
};

/// A file that came.
struct League::Arrival {
  std::string path;
  std::string bytes;
  // Filled by Check, and read by Apply, which must therefore come after it.
  OpenedFile file;
  /// Why it stays in its box for the next toss: a fault of this board's own
  /// (a file of the folder it could not read or write), not the file's.
  std::string kept;
};

// folder_ is built from the members, because the parameters door_dir and name have been moved from
// by then. This needs door_dir_ and name_ to be declared before it.
League::League(pc::FileSystem& files, std::string door_dir, std::string name, Messages messages)
    : files_(files),
      door_dir_(std::move(door_dir)),
      name_(std::move(name)),
      folder_(LeagueFolder(door_dir_, name_)),
      messages_(std::move(messages)) {}

League::~League() = default;

// The callback may be unset, and then the line is dropped; Log does the same.
void League::Say(const std::string& line) {
  if (messages_.say) messages_.say(line);
}

void League::Log(const std::string& line) {
  if (messages_.log) messages_.log(line);
}

// Returns false so that a bool method can return it directly, while a command writes "return
// Fail(...), 1" to turn it into its exit code.
bool League::Fail(const std::string& why) {
  Say("lorvo-sysop: league " + name_ + ": " + why);
  return false;
}

// The league's name is checked before a path is built from it, as the readers at the end of the
// file come here without Open. When nullopt is returned, missing tells a file that is not there
// from one that could not be read; callers about to write that file need the difference.
std::optional<std::string> League::ReadOwnFile(const std::string& name, size_t most, std::string& fault,
                                               bool* missing) {
  if (missing) *missing = false;
  if (!IsLeagueName(name_)) {
    fault = "no league is named so";
    return std::nullopt;
  }
  int error = 0;
  std::optional<std::string> bytes = pc::DosFiles(files_, folder_).ReadFile(name, &error, most);
  if (!bytes) fault = name + ": " + pc::WriteFailureText(error);
  if (!bytes && missing) *missing = error == pc::doserr::kFileNotFound;
  return bytes;
}

// Gives the fault back in words instead of saying it, so that the Apply methods can put it in
// Arrival::kept and leave the mail for the next toss. WriteOwnFile is the same for commands, where
// the sysop is told.
std::string League::OwnFileFault(const std::string& name, const std::string& bytes) {
  int error = pc::DosFiles(files_, folder_).ReplaceFile(name, bytes);
  if (error == pc::doserr::kNone) return {};
  return "could not write " + Path(name) + ": " + pc::WriteFailureText(error);
}

bool League::WriteOwnFile(const std::string& name, const std::string& bytes) {
  std::string fault = OwnFileFault(name, bytes);
  return fault.empty() || Fail(fault);
}

// The lock is taken before the first file is read, so that no other command can change the folder
// between this one's reading and writing. Settings and state must be readable; the member list may
// be absent. need_key is false for the commands that sign nothing.
bool League::Open(Session& s, bool need_key) {
  if (!IsLeagueName(name_)) return Fail("a league's name is 1 to 16 letters, digits, - and _");
  pc::FileSystem::Opened lock = files_.Open(Path(kLockFile), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  if (!lock.file) {
    // O_CREAT makes the lock file but not its folder, so ENOENT means that the league's folder is
    // not there.
    if (lock.error == ENOENT) return Fail("no such league here (make it with league init)");
    return Fail("cannot open " + Path(kLockFile) + ": " + ErrorText(lock.error));
  }
  if (lock.file->TryLock(true)) return Fail("another command is working on the league; try again later");
  s.lock = std::move(lock.file);
  std::string fault;
  std::optional<std::string> text = ReadOwnFile(kConfigFile, 1 << 20, fault);
  // If the read fails, the parser is not called and fault still holds the reading error, so one
  // message below serves both cases.
  std::optional<LeagueConfig> config = text ? ReadConfigText(*text, fault) : std::nullopt;
  if (!config) return Fail(Path(kConfigFile) + ": " + fault);
  s.config = std::move(*config);
  // Catches a league.cfg copied from another league's folder, which would otherwise seal files
  // under the wrong league.
  if (s.config.league != name_) return Fail(Path(kConfigFile) + " is for league " + s.config.league);
  text = ReadOwnFile(kStateFile, 1 << 20, fault);
  std::optional<TossState> state = text ? ReadStateText(*text, fault) : std::nullopt;
  if (!state) return Fail(Path(kStateFile) + ": " + fault);
  s.state = std::move(*state);
  if (need_key) {
    fault = ReadSecretKeyFile(files_, Path(kSecretKeyFile), s.secret);
    if (!fault.empty()) return Fail(Path(kSecretKeyFile) + ": " + fault);
  }
  // A member has no list until the coordinator's first one comes, so a missing list is no failure
  // here: members stays empty and members_seq 0.
  if (std::optional<MemberList> members = ReadMembers(fault)) s.members = std::move(*members);
  if (std::optional<std::string> bytes = ReadOwnFile(kMembersFile, kMostFileBytes, fault)) {
    std::string ignored;
    if (std::optional<OpenedFile> file = OpenFile(*bytes, ignored)) s.members_seq = file->envelope.seq;
  }
  return true;
}

// A relative path would mean another folder with each working directory, and the toss and the
// mailer need not share one. Both boxes must exist already, as nothing here makes them.
bool League::BoxesThere(const Peer& peer) {
  for (const std::string& box : {peer.outbox, peer.inbox}) {
    pc::FileStatus status;
    if (box.empty() || box[0] != '/')
      return Fail("a mailer's box is an absolute path, as binkd's node line names it: " + box);
    if (files_.Status(box, status) != 0 || status.type != pc::FileType::kDirectory)
      return Fail(box + " is no folder: make it (binkd's node line names it as a box)");
  }
  return true;
}

bool League::SaveConfig(Session& s) { return WriteOwnFile(kConfigFile, ConfigText(s.config)); }
bool League::SaveState(Session& s) { return WriteOwnFile(kStateFile, StateText(s.state)); }

// Takes the next sequence number and raises the counter in memory only: with next_seq 7 the file
// gets 7 and 8 is left. The caller must save the state, or a later run gives the same number
// again. Needs a Session whose secret key is loaded or newly made.
std::string League::Seal(Session& s, Kind kind, DayNumber day, std::string body, const Moment& now) {
  Envelope e;
  e.kind = kind;
  e.league = s.config.league;
  e.from = s.config.tag;
  e.seq = s.state.next_seq++;
  e.day = day;
  e.made = now.unix_time;
  e.body = std::move(body);
  return SealFile(e, s.secret);
}

// A failure is logged and returned, and the caller decides what it means. SendSets and SendResults
// stop, so that their record of what was sent does not pass the gap; SendMembers and SendStandings
// go on to the next board, and Resend can make up for what was missed.
bool League::Send(Session& s, const Peer& peer, const std::string& bytes, const std::string& what) {
  (void)s;
  std::string name;
  if (int error = PlaceInOutbox(files_, peer.outbox, bytes, name)) {
    Log("league " + name_ + ": could not put " + what + " for " + peer.tag + " in " + peer.outbox + ": " +
        ErrorText(error));
    return false;
  }
  Say("Sent " + what + " to " + peer.tag + " (" + name + ").");
  return true;
}

// ---- Init, join, peers, members, season ----

int League::Init(const std::string& tag, const std::string& board_name, bool coordinator, const Moment& now,
                 int questions) {
  // The arguments are all checked before the first folder is made, so a mistyped command leaves
  // nothing behind that would block the next try.
  if (!IsLeagueName(name_)) return Fail("a league's name is 1 to 16 letters, digits, - and _"), 1;
  if (!IsBoardTag(tag)) return Fail("a board tag is 2 to 8 capital letters and digits"), 1;
  if (!IsShownName(board_name, kMostBoardName) || std::any_of(board_name.begin(), board_name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
      }))
    return Fail("a board's name is 1 to 40 characters"), 1;
  // 0 stands for no number given and leaves the default of LeagueConfig, 10.
  if (questions && (questions < daily::kFewestQuestions || questions > daily::kMostQuestions))
    return Fail("a set holds " + std::to_string(daily::kFewestQuestions) + " to " +
                std::to_string(daily::kMostQuestions) + " questions"),
           1;
  if (!CryptoReady()) return Fail("libsodium cannot be used on this machine"), 1;
  int error = files_.MakeDirectory(door_dir_ + "/league", 0755);
  // The parent folder is shared by the leagues of this door, so it may be there already. The
  // league's own folder may not: going on would mix a new key pair with an older league's files.
  if (error && error != EEXIST) return Fail("cannot make " + door_dir_ + "/league: " + ErrorText(error)), 1;
  error = files_.MakeDirectory(folder_, 0755);
  if (error == EEXIST) return Fail(folder_ + " is there already"), 1;
  if (error) return Fail("cannot make " + folder_ + ": " + ErrorText(error)), 1;
  for (const char* sub : {kRefused, kSets, kJoins})
    if ((error = files_.MakeDirectory(Path(sub), 0755)))
      return Fail("cannot make " + Path(sub) + ": " + ErrorText(error)), 1;
  Session s;
  std::string public_key;
  if (!NewKeyPair(public_key, s.secret)) return Fail("libsodium could not make a key pair"), 1;
  if ((error = WriteSecretKeyFile(files_, Path(kSecretKeyFile), s.secret)))
    return Fail("cannot write " + Path(kSecretKeyFile) + ": " + ErrorText(error)), 1;
  if (!WriteOwnFile(kPublicKeyFile, HexOf(public_key) + "\n")) return 1;
  s.config.league = name_;
  s.config.tag = tag;
  s.config.board_name = board_name;
  s.config.coordinator = coordinator;
  s.config.season.first = now.today;
  if (questions) s.config.questions = static_cast<uint32_t>(questions);
  // The coordinator starts with a signed list that names itself and has no members. Sealing it
  // uses sequence number 1, so the state saved below must come after it and holds 2.
  if (coordinator) {
    s.members.coordinator = tag;
    s.members.coordinator_key = public_key;
    std::string members = Seal(s, Kind::kMembers, now.today, MembersBody(s.members), now);
    if (!WriteOwnFile(kMembersFile, members)) return 1;
  }
  if (!SaveConfig(s) || !SaveState(s)) return 1;
  Say("League " + name_ + " made in " + folder_ + (coordinator ? ", this board its coordinator." : "."));
  Say("Board " + tag + ", public key " + HexOf(public_key));
  Say(coordinator ? "Give this key to the sysops of the boards that join: they pin it at join."
                  : "Give this key to the league's coordinator, who admits the board with it.");
  return 0;
}

int League::Join(const std::string& coordinator_tag, const std::string& coordinator_key_hex, const std::string& outbox,
                 const std::string& inbox, const Moment& now) {
  Session s;
  if (!Open(s, true)) return 1;
  if (s.config.coordinator) return Fail("this board is the league's coordinator: boards join it"), 1;
  if (!IsBoardTag(coordinator_tag)) return Fail("the coordinator's tag is 2 to 8 capital letters and digits"), 1;
  std::optional<std::string> key = BytesOfHex(coordinator_key_hex, kPublicKeyBytes);
  if (!key) return Fail("the coordinator's key is 64 hex digits, as league init showed it on its board"), 1;
  // Joining again with the same key is allowed, to change the boxes or to send the request once
  // more.
  if (!s.config.coordinator_key.empty() && s.config.coordinator_key != *key)
    return Fail("this board pinned another key for the coordinator; a new one needs a new league folder"), 1;
  if (!BoxesThere({coordinator_tag, outbox, inbox})) return 1;
  s.config.coordinator_tag = coordinator_tag;
  s.config.coordinator_key = *key;
  // Replaces the whole list: a member has one peer, and SendResults relies on it being peers[0].
  s.config.peers = {{coordinator_tag, outbox, inbox}};
  if (!SaveConfig(s)) return 1;
  JoinRequest request{s.config.board_name, PublicKeyOf(s.secret)};
  std::string bytes = Seal(s, Kind::kJoin, now.today, JoinBody(request), now);
  // The state is saved first, so that a number which has left the board is not used a second time,
  // even if the command is stopped right after sending.
  if (!SaveState(s) || !Send(s, s.config.peers[0], bytes, "the join request")) return 1;
  Say("The coordinator " + coordinator_tag + " admits the board once its join request has come.");
  return 0;
}

int League::SetPeer(const Peer& peer) {
  Session s;
  if (!Open(s, false)) return 1;
  if (!s.config.coordinator) return Fail("a member's boxes are set by league join"), 1;
  if (!IsBoardTag(peer.tag) || peer.tag == s.config.tag) return Fail("no board tag " + peer.tag), 1;
  if (!BoxesThere(peer)) return 1;
  // FindPeer points into the vector, so the pointer must not be used after a push_back; here it is
  // used only when nothing is added.
  if (Peer* known = s.config.FindPeer(peer.tag))
    *known = peer;
  else
    s.config.peers.push_back(peer);
  std::sort(s.config.peers.begin(), s.config.peers.end(), [](const Peer& a, const Peer& b) { return a.tag < b.tag; });
  if (!SaveConfig(s)) return 1;
  Say("Board " + peer.tag + ": outbound box " + peer.outbox + ", inbound box " + peer.inbox + ".");
  return 0;
}

// Seals the list as it stands in the Session, keeps it as this board's own and sends it to the
// active members. also names a board that gets it in any case: one just removed is no longer
// active, and this list is how it learns of that.
bool League::SendMembers(Session& s, const Moment& now, const std::string& also) {
  std::string bytes = Seal(s, Kind::kMembers, now.today, MembersBody(s.members), now);
  if (!SaveState(s) || !WriteOwnFile(kMembersFile, bytes)) return false;
  // Seal has already raised the counter: if the list got 7, next_seq is 8.
  s.members_seq = s.state.next_seq - 1;
  for (const Member& m : s.members.members)
    if (Peer* peer = s.config.FindPeer(m.tag); peer && (m.active || m.tag == also))
      Send(s, *peer, bytes, "the member list");
  return true;
}

// The key given by the sysop decides. A join request on file must carry the same key, or the
// command stops; otherwise it only adds the board's name. The peer's boxes must be set beforehand,
// since the member list, the sets and the standings are sent at once.
int League::Admit(const std::string& tag, const std::string& key_hex, const Moment& now) {
  Session s;
  if (!Open(s, true)) return 1;
  if (!s.config.coordinator) return Fail("only the coordinator admits boards"), 1;
  Peer* peer = s.config.FindPeer(tag);
  if (!peer) return Fail("set the mailer's boxes for " + tag + " first: league peer " + name_ + " " + tag), 1;
  std::optional<std::string> key = BytesOfHex(key_hex, kPublicKeyBytes);
  if (!key) return Fail("--key wants the board's public key, 64 hex digits, as its sysop read it from league init"), 1;
  // Without a readable join request the board goes under its tag as its name.
  std::string fault, board_name = tag;
  if (std::optional<std::string> bytes = ReadOwnFile(JoinName(tag), kMostFileBytes, fault)) {
    std::optional<OpenedFile> file = OpenFile(*bytes, fault);
    std::optional<JoinRequest> join = file ? ReadJoinBody(file->envelope.body, fault) : std::nullopt;
    if (join && join->public_key != *key)
      return Fail("the join request from " + tag + " came with another key: " + HexOf(join->public_key) +
                  "; ask its sysop which is his"),
             1;
    if (join) board_name = join->board_name;
  } else {
    Say("No join request has come from " + tag + " yet; admitted on the key given.");
  }
  auto& list = s.members.members;
  auto at = std::find_if(list.begin(), list.end(), [&](const Member& m) { return m.tag == tag; });
  // A new tag goes in at its sorted place, which upper_bound can find only while the list is in
  // order of tags. A tag already there, such as a removed member's, keeps its one entry and gets
  // the new key below.
  if (at == list.end())
    at = list.insert(std::upper_bound(list.begin(), list.end(), tag,
                                      [](const std::string& t, const Member& m) { return t < m.tag; }),
                     Member{tag});
  at->public_key = *key;
  at->active = true;
  at->since = now.unix_time;
  at->board_name = board_name;
  // Comes before the join request is removed: if the list cannot be kept, the request stays and
  // the command can be given again.
  if (!SendMembers(s, now, tag)) return 1;
  // The request has been answered; one left by a failed removal only says again what was admitted.
  static_cast<void>(files_.Remove(Path(JoinName(tag))));
  // Notes the days sent in s.state only; the SaveState at the end of the command keeps them.
  SendSets(s, tag, now);
  if (std::optional<std::string> standings = ReadOwnFile(kStandingsFile, kMostFileBytes, fault))
    Send(s, *peer, *standings, "the standings");
  Say("Admitted " + tag + " (" + board_name + ").");
  Log("league " + name_ + ": admitted " + tag);
  return SaveState(s) ? 0 : 1;
}

// The entry stays in the list with active false instead of being erased. Check can then tell a
// removed member from a stranger, and SendStandings knows whose results to leave out.
int League::Remove(const std::string& tag, const Moment& now) {
  Session s;
  if (!Open(s, true)) return 1;
  if (!s.config.coordinator) return Fail("only the coordinator removes members"), 1;
  auto& list = s.members.members;
  auto at = std::find_if(list.begin(), list.end(), [&](const Member& m) { return m.tag == tag; });
  if (at == list.end() || !at->active) return Fail(tag + " is no member"), 1;
  at->active = false;
  at->since = now.unix_time;
  if (!SendMembers(s, now, tag)) return 1;
  Say("Removed " + tag + ": its files are refused from now on, and its players leave the standings.");
  Log("league " + name_ + ": removed " + tag);
  return 0;
}

int League::SetSeason(const Season& season) {
  Session s;
  if (!Open(s, false)) return 1;
  if (!s.config.coordinator) return Fail("the coordinator sets the season"), 1;
  s.config.season = season;
  // Only the settings are written. The next toss counts the stored results by the new season, and
  // SendStandings sends them if the text has changed.
  if (!SaveConfig(s)) return 1;
  Say("Season " + season.name + " from " + DayText(season.first) +
      (season.last ? " to " + DayText(*season.last) : ", open") + "; the next toss sends the standings.");
  return 0;
}

// ---- What came ----

void League::Refuse(const std::string& box, const std::string& name, const std::string& why, const Moment& now) {
  // Moves a file out of its box, so that it is not judged again with each toss, and puts the
  // reason beside it under the same name with .why added. If the move fails the file stays, and
  // the next toss meets it again.
  std::string moved_to;
  int error = MoveAside(files_, box + "/" + name, name, Path(kRefused), Stamp(now.unix_time), moved_to);
  if (error) {
    Log("league " + name_ + ": refused " + box + "/" + name + ": " + why +
        " (left there: it could not be moved aside: " + ErrorText(error) + ")");
    return;
  }
  WriteNewFile(files_, moved_to + ".why", why + "\n");
  Log("league " + name_ + ": refused " + box + "/" + name + ": " + why + "; moved to " + moved_to);
}

void League::ImportAll(Session& s, const Moment& now) {
  // Each inbound box and the boards whose files may come through it.
  std::vector<std::pair<std::string, std::set<std::string>>> boxes;
  for (const Peer& p : s.config.peers) {
    // Peers may share one inbound box. It is then listed once, with both tags: A and B with the
    // same box give one entry with {A, B}. Listing it for each peer would refuse A's files on B's
    // turn.
    auto known = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == p.inbox; });
    if (known == boxes.end()) known = boxes.insert(boxes.end(), {p.inbox, {}});
    known->second.insert(p.tag);
  }
  for (const auto& [box, senders] : boxes) {
    std::vector<std::string> names;
    if (int error = ListInbox(files_, box, names)) {
      Log("league " + name_ + ": cannot read the inbound box " + box + ": " + ErrorText(error));
      // One unreadable box does not hold up the others.
      continue;
    }
    for (const std::string& name : names) ImportOne(s, box, senders, name, now);
  }
}

// Reading, Check and Apply each give a reason to refuse the file, or an empty string to go on. The
// file then has one of four ends: moved aside by Refuse, left in its box because of a fault of
// this board, noted in s.merged for Toss to remove later, or removed at once.
void League::ImportOne(Session& s, const std::string& box, const std::set<std::string>& senders,
                       const std::string& name, const Moment& now) {
  Arrival a;
  a.path = box + "/" + name;
  std::string why = ReadInboxFile(files_, a.path, kMostFileBytes, a.bytes);
  if (why.empty()) why = Check(s, a, senders, now);
  if (why.empty()) why = Apply(s, a, now);
  if (!why.empty()) return Refuse(box, name, why, now);
  if (!a.kept.empty()) return Log("league " + name_ + ": left " + a.path + " for the next toss: " + a.kept);
  // A result is gone from the box only once the merged results are on the disk.
  if (a.file.envelope.kind == Kind::kResult) return s.merged.push_back(a.path);
  Taken(a.path);
}

// A file that cannot be removed comes again at the next toss. That does no harm to what is kept:
// the same set and a member list or standings no newer than the one kept change nothing.
void League::Taken(const std::string& path) {
  if (int error = files_.Remove(path))
    Log("league " + name_ + ": took " + path + " but cannot remove it: " + ErrorText(error));
}

// Finds the key that the sender must have signed with, tests the signature, and then whether the
// kind and the day fit. Up to SignedBy the envelope's sender is only a claim. Returns why the file
// is refused, or an empty string; a.file is filled on the way.
std::string League::Check(Session& s, Arrival& a, const std::set<std::string>& senders, const Moment& now) {
  std::string fault;
  std::optional<OpenedFile> file = OpenFile(a.bytes, fault);
  if (!file) return "malformed: " + fault;
  a.file = std::move(*file);
  const Envelope& e = a.file.envelope;
  if (e.league != s.config.league) return "for another league (" + e.league + ")";
  // Ties a sender to the box set for it, so a file that claims to be from one board is not taken
  // from another board's box.
  if (!senders.count(e.from)) return "from " + e.from + ", a board whose files do not come through this box";
  std::string key;
  // A member takes files from one signer only, the coordinator, and tests them with the key pinned
  // at join and not with one from the mail.
  if (!s.config.coordinator) {
    if (e.from != s.config.coordinator_tag) return "an unknown signer (" + e.from + ")";
    key = s.config.coordinator_key;
  } else if (e.kind == Kind::kJoin) {
    // The request is tested with the key it brings itself, as no other is known yet. This shows
    // that its sender holds that key, not who the sender is; the sysop settles that in Admit by
    // giving the key.
    std::optional<JoinRequest> join = ReadJoinBody(e.body, fault);
    if (!join) return "malformed: " + fault;
    key = join->public_key;
  } else {
    const Member* m = s.members.Find(e.from);
    if (!m) return "an unknown signer (" + e.from + " was never admitted)";
    if (!m->active) return "from " + e.from + ", a removed member";
    key = m->public_key;
  }
  if (!SignedBy(a.file, key)) return "a bad signature (not " + e.from + "'s key)";
  const bool from_coordinator = !s.config.coordinator;
  const bool kind_fits = from_coordinator
                             ? e.kind == Kind::kMembers || e.kind == Kind::kSet || e.kind == Kind::kStandings
                             : e.kind == Kind::kJoin || e.kind == Kind::kResult;
  if (!kind_fits) return std::string("a ") + KindWord(e.kind) + " file, which " + e.from + " does not send";
  DayWindow window = WindowOf(e.kind);
  // Looks at the envelope's day alone. The lines of a result file carry days of their own, which
  // ApplyResults holds to the same window.
  if (e.day < now.today - window.back || e.day > now.today + window.ahead)
    return "for " + DayText(e.day) + ", too far from today (" + DayText(now.today) + ")";
  return {};
}

// The methods called here return a reason to refuse the file. An empty string with a.kept set
// means that the file is good but could not be stored, so it stays in its box.
std::string League::Apply(Session& s, Arrival& a, const Moment& now) {
  switch (a.file.envelope.kind) {
    case Kind::kMembers: return ApplyMembers(s, a);
    case Kind::kSet: return ApplySet(a);
    case Kind::kStandings: return ApplyStandings(a);
    case Kind::kJoin: return ApplyJoin(s, a);
    case Kind::kResult: return ApplyResults(s, a, now);
  }
  return "a kind this board does not take";
}

std::string League::ApplyMembers(Session& s, Arrival& a) {
  std::string fault;
  std::optional<MemberList> list = ReadMembersBody(a.file.envelope.body, fault);
  if (!list) return "malformed: " + fault;
  // The list must name the very coordinator and key pinned at join, so a member list cannot move a
  // board to another coordinator.
  if (list->coordinator != s.config.coordinator_tag || list->coordinator_key != s.config.coordinator_key)
    return "a member list that names another coordinator";
  // Mail may come out of order; with 7 kept, a list numbered 6 or 7 is taken from the box and
  // ignored.
  if (a.file.envelope.seq <= s.members_seq) return {};  // as old as the one kept, or older: nothing changes
  const Member* was = s.members.Find(s.config.tag);
  const Member* now_member = list->Find(s.config.tag);
  // The disk comes first: if the write fails, the Session keeps the old list and number, and the
  // file is tried again at the next toss.
  a.kept = OwnFileFault(kMembersFile, a.bytes);
  if (!a.kept.empty()) return {};
  // Both pointers are read now, since the move below replaces the list that was points into and
  // empties the one of now_member.
  bool was_active = was && was->active, is_active = now_member && now_member->active;
  s.members = std::move(*list);
  s.members_seq = a.file.envelope.seq;
  if (was_active != is_active)
    Log("league " + name_ + ": " +
        (is_active ? "this board is now a member" : "this board is no longer a member of the league"));
  return {};
}

// The first set kept for a day stands, as games may already have been played on it. The same set
// coming again is accepted quietly, and a different one is refused.
std::string League::ApplySet(Arrival& a) {
  std::string fault;
  if (!ReadSetBody(a.file.envelope.body, fault)) return "malformed: " + fault;
  const std::string name = SetName(a.file.envelope.day);
  bool missing = false;
  std::optional<std::string> kept = ReadOwnFile(name, kMostFileBytes, fault, &missing);
  if (kept && *kept == a.bytes) return {};
  if (kept) {
    std::optional<OpenedFile> old = OpenFile(*kept, fault);
    // The same questions and rules sealed anew differ in the envelope only, so the bodies are
    // compared.
    if (old && old->envelope.body == a.file.envelope.body) return {};
    return "a second, different set for " + DayText(a.file.envelope.day) + " (the first one stands)";
  }
  // Only a day with no file is written. One that cannot be read may hold the first set, so it is
  // not written over and the arrival waits.
  a.kept = missing ? OwnFileFault(name, a.bytes) : "cannot read " + Path(fault);
  return {};
}

std::string League::ApplyStandings(Arrival& a) {
  std::string fault;
  if (!ReadStandingsBody(a.file.envelope.body, a.file.envelope.day, fault)) return "malformed: " + fault;
  bool missing = false;
  if (std::optional<std::string> kept = ReadOwnFile(kStandingsFile, kMostFileBytes, fault, &missing)) {
    std::optional<OpenedFile> old = OpenFile(*kept, fault);
    // The day counts first, then the sequence number. With day 100, number 7 kept, day 100 with 8
    // replaces it and day 99 with 9 does not. Equal pairs are the same file again.
    if (old && std::make_pair(old->envelope.day, old->envelope.seq) >=
                   std::make_pair(a.file.envelope.day, a.file.envelope.seq))
      return {};  // older than the standings kept: nothing changes
  } else if (!missing) {
    a.kept = "cannot read " + Path(fault);
    return {};
  }
  a.kept = OwnFileFault(kStandingsFile, a.bytes);
  return {};
}

std::string League::ApplyJoin(Session& s, Arrival& a) {
  std::string fault;
  // Not tested for nullopt: Check has already read this body with the same function and refused
  // the file if that failed.
  std::optional<JoinRequest> join = ReadJoinBody(a.file.envelope.body, fault);
  const std::string& tag = a.file.envelope.from;
  if (const Member* m = s.members.Find(tag); m && m->active) {
    // A member already admitted with this key needs no answer.
    if (m->public_key == join->public_key) return {};
    return "a join request from the member " + tag + " with another key than the one admitted";
  }
  // One request is kept for a tag, and a later one replaces it. Nothing is admitted here: the key
  // is logged for the sysop to compare, and Admit does the rest.
  a.kept = OwnFileFault(JoinName(tag), a.bytes);
  if (!a.kept.empty()) return {};
  Log("league " + name_ + ": join request from " + tag + " (" + join->board_name + "), key " + HexOf(join->public_key) +
      ". Once its sysop has told you the same key: lorvo-sysop league admit " + name_ + " " + tag + " --key " +
      HexOf(join->public_key));
  return {};
}

// Tests every result before merging the first, so a file is taken whole or refused whole. The
// merge is in memory; the file stays in its box until Toss has written the results.
std::string League::ApplyResults(Session& s, Arrival& a, const Moment& now) {
  (void)now;
  std::string fault;
  std::optional<std::vector<Result>> results =
      ReadResultLines(a.file.envelope.body, false, a.file.envelope.from, fault);
  if (!results) return "malformed: " + fault;
  if (results->empty()) return "malformed: no results";
  const DayWindow window = WindowOf(Kind::kResult);
  for (const Result& r : *results) {
    if (r.day < now.today - window.back || r.day > now.today + window.ahead)
      return "a result for " + DayText(r.day) + ", too far from today";
    if (!ReadOwnFile(SetName(r.day), kMostFileBytes, fault))
      return "a result for " + DayText(r.day) + ", which had no league set";
  }
  // A fault of this board and not of the sender, so the file waits in its box instead of being
  // refused.
  if (!LoadResults(s)) {
    a.kept = "cannot read " + Path(kResultsFile);
    return {};
  }
  // Merge must stand left of the ||: the other way round, it would no longer be called once
  // results_changed is true, and the remaining results would be lost.
  for (const Result& r : *results) s.results_changed = s.results.Merge(r) || s.results_changed;
  return {};
}

// ---- What goes ----

bool League::LoadResults(Session& s) {
  // The file is read once in a Session; later calls use the table with what has been merged into
  // it since.
  if (s.results_loaded) return true;
  std::string fault;
  bool missing = false;
  std::optional<std::string> text = ReadOwnFile(kResultsFile, kMostOwnFile, fault, &missing);
  // Only a file not made yet is none: one that cannot be read is never written over.
  if (!text && !missing) return Fail("cannot read " + Path(fault));
  if (text) {
    std::optional<std::vector<Result>> all = ReadResultLines(*text, true, {}, fault);
    if (!all) return Fail(Path(kResultsFile) + ": " + fault);
    // results_changed is left alone, since what comes from the file is there already.
    for (const Result& r : *all) s.results.Merge(r);
  }
  // Reached with no file too: a new league starts with an empty table.
  s.results_loaded = true;
  return true;
}

// The coordinator's own games go straight into the table instead of through the mail. They are
// held to the same rule as a member's, and LoadResults must come first so that they join the
// stored ones.
bool League::MergeOwn(Session& s) {
  int error = 0;
  std::vector<Result> own =
      ReadOwnResults(pc::DosFiles(files_, folder_), s.state.own_sent, std::numeric_limits<uint32_t>::max(), error);
  if (error) return Fail(Path(kOwnResultsFile) + ": " + pc::WriteFailureText(error));
  if (own.empty()) return true;
  if (!LoadResults(s)) return false;
  std::string fault;
  for (Result& r : own) {
    // Raised for a game that is left out as well, so that it is not looked at and logged with each
    // toss. The new mark is saved by Toss only after the results are written.
    s.state.own_sent = std::max(s.state.own_sent, r.rev);
    // As for a member's: a game counts only on a day the league had a set.
    if (!ReadOwnFile(SetName(r.day), kMostFileBytes, fault)) {
      Log("league " + name_ + ": " + game::ShownName(r.player) + "'s game of " + DayText(r.day) +
          " had no league set; left out");
      continue;
    }
    r.board = s.config.tag;
    s.results_changed = s.results.Merge(r) || s.results_changed;
  }
  return true;
}

// Draws questions at random from the door's question file. It may return fewer than the settings
// ask for, or none when the file cannot be opened or holds nothing usable; MakeSets deals with
// none.
std::vector<game::QuestionRecord> League::ChooseQuestions(Session& s, const Moment& now) {
  game::QuestionFile file;
  std::vector<game::QuestionRecord> chosen;
  if (file.Open(pc::DosFiles(files_, door_dir_), game::kQuestionFileName) != pc::doserr::kNone) return chosen;
  // Questions of the last days' sets stay out while the pool allows.
  std::set<std::string> recent;
  std::string fault;
  // A day without a readable set is passed over, so in a new league recent is empty and the whole
  // pool is fresh.
  for (int back = 1; back <= kFreshDays; ++back)
    if (std::optional<DaySet> set = ReadSet(now.today - back, fault))
      for (const game::QuestionRecord& q : set->questions) recent.insert(q.questionText);
  std::vector<game::QuestionRecord> fresh, used;
  for (size_t k = 0; k < file.record_count(); ++k) {
    game::QuestionRecord q = file.Record(k);
    // Puts the question alone into a set, writes it and reads it back with the reader that a
    // member uses. A record that fails here would make the whole set malformed for the members.
    DaySet probe{s.config.rules, {q}};
    if (!ReadSetBody(SetBody(probe), fault)) continue;  // the cycle's end, a record a set cannot carry
    (recent.count(q.questionText) ? used : fresh).push_back(std::move(q));
  }
  // The used pool is touched only when the fresh one is empty: with 10 wanted and 6 fresh, all 6
  // go in and 4 used ones follow.
  for (auto* pool : {&fresh, &used})
    while (!pool->empty() && chosen.size() < s.config.questions) {
      // The pool is not empty here, so RandomBelow gets at least 1. The erase below keeps a record
      // from being drawn twice.
      size_t k = RandomBelow(static_cast<uint32_t>(pool->size()));
      chosen.push_back(std::move((*pool)[k]));
      pool->erase(pool->begin() + static_cast<std::ptrdiff_t>(k));
    }
  return chosen;
}

// Makes the sets still lacking from today to days_ahead, both included: 3 days ahead means up to
// four sets.
void League::MakeSets(Session& s, const Moment& now) {
  std::string fault;
  for (DayNumber day = now.today; day <= now.today + static_cast<DayNumber>(s.config.days_ahead); ++day) {
    // A set once made is left as it is, even after the rules were changed, since members refuse a
    // second, different set for a day.
    if (ReadOwnFile(SetName(day), kMostFileBytes, fault)) continue;
    DaySet set{s.config.rules, ChooseQuestions(s, now)};
    if (set.questions.empty()) {
      Log("league " + name_ + ": no set for " + DayText(day) + ": " + door_dir_ + "/" + game::kQuestionFileName +
          " gives no questions");
      // The later days would draw from the same question file, so there is no use in trying them.
      return;
    }
    // The sequence number is kept with the state at the toss's end: only the member list and the
    // standings are told apart by theirs, and each is saved before it leaves.
    std::string bytes = Seal(s, Kind::kSet, day, SetBody(set), now);
    if (!WriteOwnFile(SetName(day), bytes)) return;
    Say("Made the set for " + DayText(day) + ": " + std::to_string(set.questions.size()) + " questions.");
  }
}

// Sends one board the sets it has not had yet and notes each day in the state, which the caller
// must save. A board without boxes is passed over.
void League::SendSets(Session& s, const std::string& tag, const Moment& now) {
  Peer* peer = s.config.FindPeer(tag);
  if (!peer) return;
  std::optional<DayNumber> last = s.state.SetsSentTo(tag);
  std::string fault;
  // Starts after the last day sent, but no earlier than yesterday, the oldest set a member's
  // window takes. With today 101 and 3 days ahead, a board last sent 103 gets 104 only; one never
  // sent any gets 100 to 104, as far as the files exist.
  DayNumber from = std::max<DayNumber>(last ? *last + 1 : now.today - 1, now.today - 1);
  for (DayNumber day = from; day <= now.today + static_cast<DayNumber>(s.config.days_ahead); ++day) {
    std::optional<std::string> bytes = ReadOwnFile(SetName(day), kMostFileBytes, fault);
    if (!bytes) continue;
    // Stopping here leaves the mark at the last day that went out, so the next toss starts again
    // with this one.
    if (!Send(s, *peer, *bytes, "the set for " + DayText(day))) return;
    s.state.SetSetsSent(tag, day);
  }
}

// Works the standings out from all the results at each toss, but sends them only when their text
// differs from the last one sent, which the state remembers as a hash.
bool League::SendStandings(Session& s, const Moment& now) {
  std::set<std::string> left_out;
  for (const Member& m : s.members.members)
    if (!m.active) left_out.insert(m.tag);
  if (!LoadResults(s)) return false;
  Standings standings = MakeStandings(s.results.All(), now.today, s.config.season, left_out);
  std::string body = StandingsBody(standings);
  std::string hash = ShortHash(body);
  if (hash == s.state.standings) return true;
  std::string bytes = Seal(s, Kind::kStandings, now.today, body, now);
  // The sequence number is saved before they leave, their hash once they have
  // gone: a toss killed between makes and sends them again.
  if (!SaveState(s) || !WriteOwnFile(kStandingsFile, bytes)) return false;
  for (const Member& m : s.members.members)
    if (Peer* peer = s.config.FindPeer(m.tag); peer && m.active) Send(s, *peer, bytes, "the standings");
  s.state.standings = hash;
  return true;
}

// from_rev says where reading of the board's own results starts: a toss gives own_sent, Resend
// gives 0. own_sent moves on only when a batch has been placed in the outbound box.
void League::SendResults(Session& s, const Moment& now, uint64_t from_rev) {
  const Member* me = s.members.Find(s.config.tag);
  // own_sent is not touched, so the results wait and go out once a member list shows this board as
  // active.
  if (!me || !me->active || s.config.peers.empty()) return;  // kept until the board is a member
  int error = 0;
  std::vector<Result> own =
      ReadOwnResults(pc::DosFiles(files_, folder_), from_rev, std::numeric_limits<uint32_t>::max(), error);
  if (error) {
    Fail(Path(kOwnResultsFile) + ": " + pc::WriteFailureText(error));
    return;
  }
  const DayWindow window = WindowOf(Kind::kResult);
  std::vector<Result> batch;
  uint64_t last_rev = s.state.own_sent;
  // Sends the batch as one file. The state is saved before, for the sequence number, and after,
  // for the new own_sent: a stop between the two sends the results again and loses none. An empty
  // batch counts as success.
  auto flush = [&]() {
    if (batch.empty()) return true;
    std::string bytes = Seal(s, Kind::kResult, now.today, ResultLines(batch, false), now);
    if (!SaveState(s) || !Send(s, s.config.peers[0], bytes, std::to_string(batch.size()) + " results")) return false;
    // Resend starts from 0, so last_rev may be below what was sent before: with own_sent at 50 and
    // a batch that ends at 20, it stays 50.
    s.state.own_sent = std::max(s.state.own_sent, last_rev);
    batch.clear();
    return SaveState(s);
  };
  for (const Result& r : own) {
    last_rev = r.rev;
    // last_rev has already passed this result, so a toss does not come back to it.
    if (r.day < now.today - window.back) {
      Log("league " + name_ + ": " + game::ShownName(r.player) + "'s result of " + DayText(r.day) +
          " is too old for the coordinator to take; not sent");
      continue;
    }
    batch.push_back(r);
    // 2500 results leave as files of 1000, 1000 and 500, the last by the flush after the loop.
    if (batch.size() == kResultsPerFile && !flush()) return;
  }
  if (!flush()) return;
  // Covers results too old to send that came after the last batch, for which flush had nothing to
  // do. The caller saves it.
  s.state.own_sent = std::max(s.state.own_sent, last_rev);
}

// ---- The toss ----

int League::Toss(const Moment& now) {
  Session s;
  if (!Open(s, true)) return 1;
  // The coordinator's sets come first: a game counts only on a day that has one.
  if (s.config.coordinator) MakeSets(s, now);
  // Comes before anything is sent, so that a member list in this very toss decides whether a
  // member's results go, and the standings count the results just come.
  ImportAll(s, now);
  if (!s.config.coordinator) {
    SendResults(s, now, s.state.own_sent);
    return SaveState(s) ? 0 : 1;
  }
  if (!MergeOwn(s)) return 1;
  // The order from here keeps results from being lost: first the table goes to the disk, then the
  // mail merged into it is removed, then own_sent is saved. A stop in between means that something
  // is merged once more.
  if (s.results_changed && !WriteOwnFile(kResultsFile, ResultLines(s.results.All(), true))) return 1;
  for (const std::string& path : s.merged) Taken(path);
  if (!SaveState(s)) return 1;
  for (const Member& m : s.members.members)
    if (m.active) SendSets(s, m.tag, now);
  if (!SendStandings(s, now)) return 1;
  // Saves what the sending changed since the last save, the days of sets sent and the hash of the
  // standings.
  return SaveState(s) ? 0 : 1;
}

// Sends again what may have been lost on the way. A member sends its results to the coordinator
// and does not use tag; the coordinator sends the board named by tag its member list, sets and
// standings.
int League::Resend(const std::string& tag, const Moment& now) {
  Session s;
  if (!Open(s, true)) return 1;
  if (!s.config.coordinator) {
    // The results of the days the coordinator still takes: every record, the newest of each wins there.
    SendResults(s, now, 0);
    return SaveState(s) ? 0 : 1;
  }
  const Member* m = s.members.Find(tag);
  Peer* peer = s.config.FindPeer(tag);
  if (!m || !m->active || !peer) return Fail(tag + " is no member with boxes set"), 1;
  std::string fault;
  if (std::optional<std::string> members = ReadOwnFile(kMembersFile, kMostFileBytes, fault))
    Send(s, *peer, *members, "the member list");
  // With its entry gone, the board counts as never sent a set, so SendSets starts again from
  // yesterday.
  s.state.sets_sent.erase(std::remove_if(s.state.sets_sent.begin(), s.state.sets_sent.end(),
                                         [&](const auto& sent) { return sent.first == tag; }),
                          s.state.sets_sent.end());
  SendSets(s, tag, now);
  if (std::optional<std::string> standings = ReadOwnFile(kStandingsFile, kMostFileBytes, fault))
    Send(s, *peer, *standings, "the standings");
  return SaveState(s) ? 0 : 1;
}

int League::Show(const Moment& now) {
  Session s;
  if (!Open(s, false)) return 1;
  const LeagueConfig& c = s.config;
  Say("League " + c.league + ", board " + c.tag + " (" + c.board_name + "), " +
      (c.coordinator ? "the coordinator" : "a member; coordinator " + c.coordinator_tag));
  std::string fault;
  if (std::optional<std::string> key = ReadOwnFile(kPublicKeyFile, 1024, fault))
    Say("Public key " + std::string(pc::Trimmed(*key, "\n")));
  for (const Peer& p : c.peers) Say("Boxes for " + p.tag + ": outbound " + p.outbox + ", inbound " + p.inbox);
  if (c.coordinator)
    Say("Sets of " + std::to_string(c.questions) + " questions, " + std::to_string(c.days_ahead) +
        " days ahead; season " + c.season.name + " from " + DayText(c.season.first) +
        (c.season.last ? " to " + DayText(*c.season.last) : ""));
  for (const Member& m : s.members.members)
    Say("Member " + m.tag + " (" + m.board_name + "): " + (m.active ? "active" : "removed"));
  std::vector<std::string> joins;
  if (int error = files_.ListDirectory(Path(kJoins), joins)) Say("Join requests: " + ErrorText(error));
  // Requests are stored as the tag and .lvl, so AB12.lvl shows as AB12; other names in the folder
  // are passed over.
  for (const std::string& j : joins)
    if (j.size() > 4 && j.substr(j.size() - 4) == ".lvl") Say("Join request waiting: " + j.substr(0, j.size() - 4));
  // Eight days, today included; sets made further ahead are not listed.
  for (DayNumber day = now.today; day <= now.today + 7; ++day)
    if (ReadOwnFile(SetName(day), kMostFileBytes, fault)) Say("Set for " + DayText(day) + ": here");
  return 0;
}

// ---- Readers ----

std::optional<LeagueConfig> League::ReadConfig(std::string& fault) {
  // This reader and those below take no lock, so they work while a command runs. The files are
  // replaced whole by a rename, so a reader meets the old or the new one and never a half.
  std::optional<std::string> text = ReadOwnFile(kConfigFile, 1 << 20, fault);
  return text ? ReadConfigText(*text, fault) : std::nullopt;
}

// Unwraps the stored file without testing its signature again: it was tested when the file came,
// or this board sealed it itself. ReadStandings and ReadSet work the same way.
std::optional<MemberList> League::ReadMembers(std::string& fault) {
  std::optional<std::string> bytes = ReadOwnFile(kMembersFile, kMostFileBytes, fault);
  std::optional<OpenedFile> file = bytes ? OpenFile(*bytes, fault) : std::nullopt;
  return file ? ReadMembersBody(file->envelope.body, fault) : std::nullopt;
}

std::optional<Standings> League::ReadStandings(std::string& fault) {
  std::optional<std::string> bytes = ReadOwnFile(kStandingsFile, kMostFileBytes, fault);
  std::optional<OpenedFile> file = bytes ? OpenFile(*bytes, fault) : std::nullopt;
  return file ? ReadStandingsBody(file->envelope.body, file->envelope.day, fault) : std::nullopt;
}

std::optional<DaySet> League::ReadSet(DayNumber day, std::string& fault) {
  std::optional<std::string> bytes = ReadOwnFile(SetName(day), kMostFileBytes, fault);
  std::optional<OpenedFile> file = bytes ? OpenFile(*bytes, fault) : std::nullopt;
  return file ? ReadSetBody(file->envelope.body, fault) : std::nullopt;
}

// Tells whether games on this board count for the league. A member must be active in the list it
// keeps, so before the first list has come the answer is false, with the reason in fault.
bool League::Playing(std::string& fault) {
  std::optional<LeagueConfig> config = ReadConfig(fault);
  if (!config) return false;
  // The coordinator plays without an entry in the member list, since Init does not add one for it.
  if (config->coordinator) return true;
  std::optional<MemberList> members = ReadMembers(fault);
  const Member* me = members ? members->Find(config->tag) : nullptr;
  if (!me || !me->active) fault = "this board is no active member of the league";
  return me && me->active;
}

}  // namespace league
