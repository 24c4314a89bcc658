#pragma once
// Boards of a league on one machine for the tests of the built programs:
// each board a folder of its own with the door's files, the sysop's tool run
// on its own clock (libfaketime at a time of the test's choosing), and a
// real binkd on a port of 127.0.0.1 chosen free at run time, with session
// passwords made for the run and a per-node outbound and inbound box for
// each board it talks to.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace testing_support {

/// What a finished program left.
struct ProgramRun {
  int status = -1;  ///< the exit status, or 128 + the signal
  std::string out, err;
};

/// Runs a program to its end (killed after `seconds`), in `dir`, with more environment.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                      const std::vector<std::string>& env = {}, double seconds = 30);

/// The binkd program, or empty when it is not installed.
std::string BinkdPath();

/// The moment a board's clock shows, as libfaketime takes it: "2027-01-14 12:00:00".
struct BoardTime {
  std::string at;
};

class LeagueBoard {
 public:
  /// `node` is the board's FTN node number (1:1/node@lorvo).
  LeagueBoard(std::string tag, int node, bool coordinator);
  ~LeagueBoard();
  LeagueBoard(const LeagueBoard&) = delete;
  LeagueBoard& operator=(const LeagueBoard&) = delete;

  const std::string& tag() const { return tag_; }
  const std::string& dir() const { return dir_.path(); }
  std::string Address() const { return "1:1/" + std::to_string(node_) + "@lorvo"; }
  int port() const { return port_; }
  /// The boxes binkd keeps for the link with another board.
  std::string Outbox(const LeagueBoard& peer) const { return dir() + "/binkd/to-" + peer.tag(); }
  std::string Inbox(const LeagueBoard& peer) const { return dir() + "/binkd/from-" + peer.tag(); }
  std::string LeagueFolder() const { return dir() + "/league/QUIZNET"; }
  std::string PublicKey() const;

  /// The clock the board's programs run on from now.
  void SetTime(const std::string& at) { time_ = at; }
  const std::string& time() const { return time_; }
  /// The environment that puts a program on the board's clock (`rate` times fast).
  std::vector<std::string> ClockEnv(int rate = 1) const;

  /// lorvo-sysop with --dir this board's folder and the league's log in its folder.
  ProgramRun Sysop(const std::vector<std::string>& args);
  /// lorvo-sysop league SUB QUIZNET ARGS, which must succeed.
  std::string League(const std::string& sub, const std::vector<std::string>& args = {});
  /// The sysop's messages the tool logged so far.
  std::string Log() const;

  /// Links this board's binkd to another's, with one password for both ends.
  void Link(LeagueBoard& peer, const std::string& password, const std::string& flags = "");
  /// Writes binkd's configuration from the links; `limits` adds flags to a link's node line.
  void WriteMailerConfig();
  /// Starts binkd as a server; stops it.
  void StartMailer();
  void StopMailer();
  bool mailer_running() const { return server_ > 0; }
  /// Polls a peer once (binkd -p -P), to its end; the exit status.
  int Poll(const LeagueBoard& peer, double seconds = 20);
  /// Starts the same poll without waiting; the process.
  pid_t StartPoll(const LeagueBoard& peer);

 private:
  struct Link_ {
    LeagueBoard* peer;
    std::string password;
    std::string flags;
  };
  std::string MailerConfig() const { return dir() + "/binkd/binkd.cfg"; }

  std::string tag_;
  int node_;
  int port_;
  TempDir dir_;
  std::string time_ = "2027-01-14 12:00:00";
  std::vector<Link_> links_;
  pid_t server_ = -1;
};

/// A session password for one run: random, never one written in the source.
std::string RandomPassword();

}  // namespace testing_support
