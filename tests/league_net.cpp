/*
 * Runs programs as child processes, collects their output, and builds league boards on top of
 * that, each in a folder of its own with a fixed clock and a binkd. Spawn starts a child and Reap
 * waits for it, killing it when its time is up; RunProgram and Poll use the two back to back,
 * while StartMailer and StopMailer put them at either end of a server's life. Link writes only the
 * calling board's configuration, so a pair of boards takes a call on each, and the configuration
 * has to be there before the mailer starts or polls.
 */
#include "league_net.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "board.h"
#include "door_process.h"

namespace testing_support {

namespace {

// A file that cannot be opened reads as empty text, so Log works before the tool has logged
// anything, and RunProgram still returns when the child stopped before its redirections.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Grows the path one part at a time: "/a/b" makes "/", "/a/" and "/a/b/". The result of mkdir is
// ignored because the leading folders usually exist already.
void MakeDirs(const std::string& path) {
  std::string at;
  std::stringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');) {
    at += part + "/";
    mkdir(at.c_str(), 0755);
  }
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
            const std::string& out, const std::string& err) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The child leads a process group of its own, so that a kill on the negative pid also reaches
  // the processes it starts.
  setpgid(0, 0);
  if (chdir(dir.c_str()) != 0) _exit(126);
  int in = open("/dev/null", O_RDONLY);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  // putenv keeps the pointer instead of copying the text; the strings in env outlive the exec,
  // which copies them.
  for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  // Reached only when execv fails, for instance on the empty path BinkdPath gives without binkd.
  // _exit keeps the forked copy from running the test program's exit handlers or flushing its
  // buffers.
  _exit(127);
}

int Reap(pid_t pid, double seconds) {
  double end = NowSeconds() + seconds;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (NowSeconds() > end) {
      // After the kill the wait may block: it collects the child and fills status, so a timeout
      // comes back as 128 + 9 = 137.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(5000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                      double seconds) {
  TempDir capture;
  const std::string out = capture.path() + "/out", err = capture.path() + "/err";
  ProgramRun run;
  run.status = Reap(Spawn(argv, dir, env, out, err), seconds);
  run.out = Slurp(out);
  run.err = Slurp(err);
  return run;
}

std::string BinkdPath() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"})
    if (access(path, X_OK) == 0) return path;
  return {};
}

std::string RandomPassword() {
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string password;
  for (int i = 0; i < 20; ++i) password += kDigits[random() % 36];
  return password;
}

LeagueBoard::LeagueBoard(std::string tag, int node, bool coordinator)
    : tag_(std::move(tag)), node_(node), port_(FreeAddressOn("127.0.0.1").port) {
  WriteFile(dir() + "/LORVO.DAT", EasyQuestions());
  for (const char* sub : {"binkd/outbound", "binkd/inbound", "binkd/insecure"}) MakeDirs(dir() + "/" + sub);
  std::vector<std::string> init = {"league", "init", "QUIZNET", "--tag", tag_, "--board", tag_ + " BBS"};
  if (coordinator) init.push_back("--coordinator");
  ProgramRun run = Sysop(init);
  if (run.status != 0) throw std::runtime_error("league init: " + run.out + run.err);
}

// The body runs before the members are destroyed, so binkd is stopped while dir_ still exists.
LeagueBoard::~LeagueBoard() { StopMailer(); }

std::string LeagueBoard::PublicKey() const { return ReadFile(LeagueFolder() + "/public.key").substr(0, 64); }

std::vector<std::string> LeagueBoard::ClockEnv(int rate) const {
  if (*LORVO_FAKETIME_LIB == '\0') return {};
  // A sanitized program keeps the run's sanitizer settings, and takes the
  // preloaded clock library ahead of its runtime.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // At rate 60 the clock setting reads "FAKETIME=@2027-01-14 12:00:00 x60"; at rate 1 the suffix
  // is left out. The link order option comes last so that it wins over the same option in the
  // inherited settings.
  return {std::string("LD_PRELOAD=") + LORVO_FAKETIME_LIB,
          "FAKETIME=@" + time_ + (rate > 1 ? " x" + std::to_string(rate) : ""), "FAKETIME_DONT_RESET=1", "TZ=UTC",
          std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
}

ProgramRun LeagueBoard::Sysop(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {LORVO_SYSOP_BINARY, "--dir", dir()};
  argv.insert(argv.end(), args.begin(), args.end());
  // Each run starts again at time_, so between runs the board's clock moves only through SetTime.
  std::vector<std::string> env = ClockEnv();
  env.push_back("LORVO_LOG=" + dir() + "/sysop.log");
  return RunProgram(argv, dir(), env);
}

std::string LeagueBoard::League(const std::string& sub, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"league", sub, "QUIZNET"};
  all.insert(all.end(), args.begin(), args.end());
  ProgramRun run = Sysop(all);
  if (run.status != 0) throw std::runtime_error(tag_ + ": league " + sub + ": " + run.out + run.err + Log());
  return run.out;
}

std::string LeagueBoard::Log() const { return Slurp(dir() + "/sysop.log"); }

void LeagueBoard::Link(LeagueBoard& peer, const std::string& password, const std::string& flags) {
  MakeDirs(Outbox(peer));
  MakeDirs(Inbox(peer));
  // Linking the same peer again replaces its password and flags, which keeps one node line per
  // peer. The peer is held by pointer and read at each rewrite, so it must outlive those.
  for (Link_& l : links_)
    if (l.peer == &peer) {
      l = {&peer, password, flags};
      return WriteMailerConfig();
    }
  links_.push_back({&peer, password, flags});
  WriteMailerConfig();
}

void LeagueBoard::WriteMailerConfig() {
  std::string b = dir() + "/binkd/";
  std::string text = "domain lorvo " + b + "outbound 1\naddress " + Address() + "\nsysname \"" + tag_ +
                     " BBS\"\nsysop \"Sysop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n"
                     "iport " +
                     std::to_string(port_) +
                     "\nbindaddr 127.0.0.1\n"
                     "inbound " +
                     b + "inbound\ninbound-nonsecure " + b +
                     "insecure\n"
                     "log " +
                     b + "binkd.log\nloglevel 4\nconlog 0\nkill-old-bsy 1\n";
  for (const Link_& l : links_)
    text += "node " + l.peer->Address() + " " + l.flags + (l.flags.empty() ? "" : " ") +
            "127.0.0.1:" + std::to_string(l.peer->port()) + " " + l.password + " - " + Outbox(*l.peer) + " " +
            Inbox(*l.peer) + "\n";
  WriteFile(MailerConfig(), text);
  chmod(MailerConfig().c_str(), 0600);  // it holds the session passwords
}

void LeagueBoard::StartMailer() {
  if (server_ > 0) return;
  server_ =
      Spawn({BinkdPath(), "-s", MailerConfig()}, dir(), {}, dir() + "/binkd/server.out", dir() + "/binkd/server.err");
  // Listening once a connection is taken.
  int probe = ConnectTo({"127.0.0.1", port_});
  if (probe >= 0) close(probe);
}

void LeagueBoard::StopMailer() {
  if (server_ <= 0) return;
  kill(-server_, SIGTERM);
  Reap(server_, 5);
  server_ = -1;
}

int LeagueBoard::Poll(const LeagueBoard& peer, double seconds) { return Reap(StartPoll(peer), seconds); }

// The caller has to reap the process, as Poll does; StopMailer does not touch it. A new poll
// truncates the output files of the one before.
pid_t LeagueBoard::StartPoll(const LeagueBoard& peer) {
  return Spawn({BinkdPath(), "-p", "-P", peer.Address(), MailerConfig()}, dir(), {}, dir() + "/binkd/poll.out",
               dir() + "/binkd/poll.err");
}

}  // namespace testing_support
