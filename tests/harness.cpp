/*
 * Runs the door inside the test process, on a machine with its own clock, screen and keyboard and
 * by default a scratch directory. A test writes the input files, queues steps that pair a screen
 * text with the keys to answer it, then calls RunDoor or RunGame. Whenever the machine waits,
 * OnMachineIdle copies the changed screen into the transcript, calls the observers and feeds due
 * keys to the keyboard. Saw searches that transcript afterwards. The free functions build files
 * byte by byte, as input or for comparison with what the door wrote.
 */
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pc/program_end.h"

namespace testing_support {

namespace {

// Children go first because rmdir removes only an empty directory. lstat does not follow links, so
// a link to a directory is unlinked and its target stays untouched.
void RemoveTree(const std::string& path) {
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string child = path + "/" + name;
      struct stat st {};
      if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        RemoveTree(child);
      else
        unlink(child.c_str());
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

/// A visit that never ends would hang the test run: stop it after this many passes.
constexpr uint64_t kMaxIdles = 20'000'000;

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/lorvo-test-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable buffer with a closing
  // null.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() { RemoveTree(path_); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool FileExistsOnHost(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Asks whether a write lock on the whole file would be refused, so a read lock held elsewhere
// counts too. The query belongs to its own open file description, so it also sees locks that this
// same process holds through another descriptor. A file that cannot be opened counts as unlocked.
bool FileLocked(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  bool locked = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  return locked;
}

std::vector<std::string> TraceEvents(const std::string& path) {
  std::vector<std::string> events;
  std::string text = ReadFile(path);
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    // Keeps what follows the first "] ", so "[7] open" gives "open".
    events.push_back(line.substr(line.find("] ") + 2));
  }
  return events;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// One record is 43 bytes: the name cut or padded to 25, the score as an 8-byte double, the date
// cut or padded to 10. A second record therefore starts at offset 43.
std::string BulletinBytes(const std::string& name, double score, const std::string& date) {
  std::string bytes = name.substr(0, 25);
  bytes.resize(25, ' ');
  char score_bytes[8];
  std::memcpy(score_bytes, &score, 8);  // little-endian on the hosts we build for
  bytes.append(score_bytes, 8);
  std::string d = date.substr(0, 10);
  d.resize(10, ' ');
  return bytes + d;
}

// Each text fills a 128-byte record: its length in two bytes, low byte first, then the text, then
// nulls. "JANE CALLER" starts with 11 and 0. A text may have at most 126 bytes, since a longer one
// would stretch its record and shift those after it.
std::string PlayerFileBytes(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) {
    std::string record(128, '\0');
    record[0] = static_cast<char>(text.size() & 0xFF);
    record[1] = static_cast<char>(text.size() >> 8);
    record.replace(2, text.size(), text);
    bytes += record;
  }
  return bytes;
}

void PrepareLocalCall(door::Door& d, const std::string& caller, float minutes) {
  door::DoorContext& ctx = d.ctx();
  d.BuildEscapes();
  ctx.BbsName = "TEST BBS";
  ctx.SysopName = "SAM SYSOP";
  ctx.CallerName = caller;
  ctx.ConnectSpeed = 1;
  ctx.DataBits = 8;
  ctx.GraphicsMode = 1;
  ctx.NodeNumber = 1;
  ctx.ShareLoaded = 1;
  ctx.MinutesAllowed = minutes;
  d.StartTimeBank();
  ctx.DoorTitle = "Lorvo Trivia";
  ctx.DoorVersion = "1.4b";
}

// Starts from the local setup and overrides the line's fields, which must be in place before
// OpenCommPort. Port 2 gives "COM2:" and 2.
void PrepareRemoteCall(door::Door& d, int port, int32_t speed, float graphics) {
  PrepareLocalCall(d);
  door::DoorContext& ctx = d.ctx();
  ctx.ComPortName = "COM" + std::to_string(port) + ":";
  ctx.ComPortNumber = static_cast<float>(port);
  ctx.ConnectSpeed = speed;
  ctx.GraphicsMode = graphics;
  d.OpenCommPort();
}

std::string SourcePath(const std::string& relative) { return std::string(LORVO_SOURCE_DIR) + "/" + relative; }

TestBbs::TestBbs(double start_seconds)
    : clock(start_seconds), waiter(clock), machine(clock, waiter, dir.path()), driver(machine) {
  // The hook captures this object, so the bench must stay at one address while the machine can
  // wait.
  waiter.on_wait = [this] { return OnMachineIdle(); };
}

TestBbs::TestBbs(pc::FileSystem& files, const std::string& directory, double start_seconds)
    : clock(start_seconds), waiter(clock), machine(clock, waiter, files, directory), driver(machine) {
  waiter.on_wait = [this] { return OnMachineIdle(); };
}

TestBbs::~TestBbs() = default;

void TestBbs::WriteConfig(const std::string& drop_file, const std::string& bbs,
                          const std::string& sysop_first, const std::string& sysop_last) {
  Write("DOORCONF.CFG", CrLf({drop_file, bbs, sysop_first, sysop_last}));
}

std::vector<std::string> DoorSysLines(const DoorSysCall& call) {
  return {call.port, call.speed, "8", std::to_string(call.node), "N", "Y", "N", "0", "0", call.caller,
          "Springfield, IL", "217 555-0100", "217 555-0101", "SECRET", "100", "12", "11-29-2026", call.seconds,
          std::to_string(call.minutes), call.graphics, "24", "N", "1", "1", "12-31-2099", "7", "Z", "0", "0", "1000"};
}

void TestBbs::WriteLocalDoorSys(const std::string& caller, int minutes) {
  Write("DOOR.SYS", CrLf(DoorSysLines({"COM0:", "0", 1, caller, std::to_string(minutes * 60), minutes})));
}

// The seconds are 9999 whatever the minutes, unlike the local form, where 60 minutes give 3600.
void TestBbs::WriteRemoteDoorSys(const std::string& caller, int port, int speed, const std::string& graphics,
                                 int minutes) {
  Write("DOOR.SYS", CrLf(DoorSysLines({"COM" + std::to_string(port) + ":", std::to_string(speed), 1, caller, "9999",
                                       minutes, graphics})));
}

void TestBbs::UseShippedQuestions() { Write("LORVO.DAT", ReadFile(SourcePath("data/LORVO.DAT"))); }

host::LinePeer& TestBbs::AttachCaller(int port, host::LineOptions options) {
  // Port 2 uses the second slot and any other port the first. The bench owns the peer; the caller
  // gets a reference.
  auto& slot = callers_[port == 2 ? 1 : 0];
  slot = std::make_unique<host::LinePeer>(options);
  machine.InstallUart(port, *slot);
  machine.AddHostPart(*slot);
  return *slot;
}

// Splits the keys into single characters, so "5\r" becomes two key presses. A key of several bytes
// has to go through WhenKeys or Press.
void TestBbs::When(const std::string& text, const std::string& keys) {
  std::vector<std::string> list;
  for (char c : keys) list.emplace_back(1, c);
  WhenKeys(text, std::move(list));
}

void TestBbs::WhenKeys(const std::string& text, std::vector<std::string> keys) {
  steps_.push_back(Step{text, std::move(keys), false});
}

void TestBbs::Type(const std::string& keys) {
  for (char c : keys) typing_.emplace_back(1, c);
}

void TestBbs::Press(const std::string& key) { typing_.push_back(key); }

void TestBbs::Record() {
  // An unchanged screen is skipped, but after any change all its non-blank rows are added again,
  // so the transcript holds repeats.
  if (machine.screen().version() == last_screen_version_) return;
  last_screen_version_ = machine.screen().version();
  for (int row = 1; row <= pc::Screen::kRows; ++row) {
    std::string text = machine.screen().RowTrimmed(row);
    if (!text.empty()) transcript_.push_back(text);
  }
}

bool TestBbs::Saw(const std::string& text) const {
  // The live screen comes first, as it may have changed since the last Record.
  if (machine.screen().Contains(text)) return true;
  for (size_t i = 0; i < transcript_.size(); ++i) {
    if (transcript_[i].find(text) != std::string::npos) return true;
    // A text the screen wrapped at its right edge goes on in the next row.
    const bool wrapped = transcript_[i].size() == static_cast<size_t>(pc::Screen::kColumns);
    if (wrapped && i + 1 < transcript_.size() && (transcript_[i] + transcript_[i + 1]).find(text) != std::string::npos)
      return true;
  }
  return false;
}

bool TestBbs::OnMachineIdle() {
  if (machine.idle_count() > kMaxIdles) throw std::runtime_error("visit did not end; pending: " + PendingSteps());
  Record();
  for (auto& observer : observers_) observer();
  for (auto& step : steps_) {
    if (step.fired) continue;
    if (machine.screen().Contains(step.text)) {
      step.fired = true;
      for (auto& key : step.keys) typing_.push_back(key);
    }
    // Only the first unfired step is considered, so steps fire in order and at most one per wait.
    // A later step whose text already shows still waits its turn.
    break;
  }
  for (auto& action : idle_actions_) action();
  bool typed = false;
  // A key the keyboard refuses stays at the front of the queue for the next wait.
  while (!typing_.empty() && machine.keyboard().Push(typing_.front())) {
    typing_.pop_front();
    typed = true;
  }
  return typed || !idle_actions_.empty();
}

std::string TestBbs::PendingSteps() const {
  std::string out;
  for (const auto& step : steps_)
    if (!step.fired) out += "[" + step.text + "] ";
  for (const auto& peer : callers_)
    if (peer && !peer->PendingSteps().empty()) out += "caller: " + peer->PendingSteps();
  return out;
}

// ProgramEnd carries the exit status out of the body; a plain return counts as 0. Both paths
// record once more, because no further wait would catch the last screen. Other exceptions, such as
// the one for too many waits, pass through to the test.
int TestBbs::RunDoor(const std::function<void(door::Door&)>& body, const std::string& command_tail) {
  door_ = std::make_unique<door::Door>(machine, driver, command_tail);
  try {
    body(*door_);
  } catch (const pc::ProgramEnd& end) {
    Record();
    return end.status;
  }
  Record();
  return 0;
}

int TestBbs::RunGame(const std::string& command_tail) {
  return RunDoor(
      [this](door::Door& d) {
        trivia_ = std::make_unique<game::Trivia>(d);
        trivia_->RunTrivia();
      },
      command_tail);
}

}  // namespace testing_support
