#pragma once
// One board's side of a league: its folder, its keys, the files it sends
// and takes, and the sysop's commands on them. The folder is
// DIR/league/NAME in the door's directory DIR:
//
//   league.cfg    the board's settings (config.h)        state      the toss's counters
//   secret.key    the signing key, mode 0600             public.key its public half, to publish
//   members.lvl   the coordinator's signed member list   standings.lvl  the last signed standings
//   sets/DAY.lvl  each day's signed set                  joins/TAG.lvl  join requests waiting (coordinator)
//   results       the merged results (coordinator)       played.dat the board's own league games
//   refused/      files that came and were refused, each with a .why beside it
//   lock          held while a command works on the folder
//
// Nothing here opens a network connection: files go into the mailer's
// boxes and come out of them (mailbox.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "league/bodies.h"
#include "league/config.h"
#include "league/results.h"
#include "league/signed_file.h"

namespace pc {
class FileSystem;
class File;
}  // namespace pc

namespace league {

/// When a command runs: the real time, and the day the board plays.
struct Moment {
  int64_t unix_time = 0;
  DayNumber today = 0;
};

/// How far from today a file's day may be, back and ahead, by kind.
struct DayWindow {
  int back, ahead;
};
DayWindow WindowOf(Kind kind);

/// The league's folder in a door's directory.
std::string LeagueFolder(const std::string& door_dir, const std::string& name);

/// What a command tells: to the sysop running it, and to the sysop's messages
/// (refused files, members joining and leaving), which reach him when the
/// command runs from cron. A reader (the door's) may give neither.
struct Messages {
  std::function<void(const std::string&)> say;
  std::function<void(const std::string&)> log;
};

class League {
 public:
  League(pc::FileSystem& files, std::string door_dir, std::string name, Messages messages);
  ~League();

  /// Makes the folder, the key pair and the settings; a coordinator's sets
  /// hold `questions` (0: the default). 0, or 1 with the fault told.
  int Init(const std::string& tag, const std::string& board_name, bool coordinator, const Moment& now,
           int questions = 0);
  /// A member's: pins the coordinator's tag and key, sets the boxes, and
  /// sends the join request.
  int Join(const std::string& coordinator_tag, const std::string& coordinator_key_hex, const std::string& outbox,
           const std::string& inbox, const Moment& now);
  /// The coordinator's: the boxes for a board (before it is admitted).
  int SetPeer(const Peer& peer);
  /// The coordinator's: admits a board with the key its sysop gave.
  int Admit(const std::string& tag, const std::string& key_hex, const Moment& now);
  /// The coordinator's: removes a member; its files from now on are refused.
  int Remove(const std::string& tag, const Moment& now);
  /// The coordinator's: the season the standings add up.
  int SetSeason(const Season& season);
  /// Takes what came and sends what is due; a second run does nothing more.
  int Toss(const Moment& now);
  /// Sends again what a board may have missed: the coordinator's to member
  /// `tag` (the member list, the sets from yesterday on, the standings), a
  /// member's own results of the last days.
  int Resend(const std::string& tag, const Moment& now);
  /// Tells the settings, the members and what waits.
  int Show(const Moment& now);

  /// The standings as this board has them; nullopt and `fault` when none.
  std::optional<Standings> ReadStandings(std::string& fault);
  /// The day's set as this board has it, and the file it came in.
  std::optional<DaySet> ReadSet(DayNumber day, std::string& fault);
  /// The board's settings.
  std::optional<LeagueConfig> ReadConfig(std::string& fault);
  /// The member list this board has.
  std::optional<MemberList> ReadMembers(std::string& fault);
  /// True when this board is the coordinator or an active member.
  bool Playing(std::string& fault);

  const std::string& folder() const { return folder_; }

 private:
  struct Session;
  struct Arrival;

  bool Open(Session& s, bool need_key);
  /// True when both boxes are absolute paths of folders; else the fault is told.
  bool BoxesThere(const Peer& peer);
  bool SaveConfig(Session& s);
  bool SaveState(Session& s);
  bool Fail(const std::string& why);
  /// To the sysop running the command; to the sysop's messages. Either may be left out.
  void Say(const std::string& line);
  void Log(const std::string& line);
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  /// One of the folder's files; nullopt with the fault, and `missing` when it is not there.
  std::optional<std::string> ReadOwnFile(const std::string& name, size_t most, std::string& fault,
                                         bool* missing = nullptr);
  /// Writes one of the folder's files whole; the fault in words, or empty.
  std::string OwnFileFault(const std::string& name, const std::string& bytes);
  /// The same, the fault told to the sysop; false for one.
  bool WriteOwnFile(const std::string& name, const std::string& bytes);
  std::string Seal(Session& s, Kind kind, DayNumber day, std::string body, const Moment& now);
  bool Send(Session& s, const Peer& peer, const std::string& bytes, const std::string& what);

  void ImportAll(Session& s, const Moment& now);
  void ImportOne(Session& s, const std::string& box, const std::set<std::string>& senders, const std::string& name,
                 const Moment& now);
  /// Removes a file taken from an inbound box.
  void Taken(const std::string& path);
  std::string Check(Session& s, Arrival& a, const std::set<std::string>& senders, const Moment& now);
  std::string Apply(Session& s, Arrival& a, const Moment& now);
  std::string ApplyMembers(Session& s, Arrival& a);
  std::string ApplySet(Arrival& a);
  std::string ApplyStandings(Arrival& a);
  std::string ApplyJoin(Session& s, Arrival& a);
  std::string ApplyResults(Session& s, Arrival& a, const Moment& now);
  void Refuse(const std::string& box, const std::string& name, const std::string& why, const Moment& now);

  bool LoadResults(Session& s);
  bool MergeOwn(Session& s);
  void MakeSets(Session& s, const Moment& now);
  void SendSets(Session& s, const std::string& tag, const Moment& now);
  bool SendStandings(Session& s, const Moment& now);
  bool SendMembers(Session& s, const Moment& now, const std::string& also);
  void SendResults(Session& s, const Moment& now, uint64_t from_rev);
  std::vector<game::QuestionRecord> ChooseQuestions(Session& s, const Moment& now);

  pc::FileSystem& files_;
  std::string door_dir_;
  std::string name_;
  std::string folder_;
  Messages messages_;
};

}  // namespace league
