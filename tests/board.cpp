/*
 * Builds a throwaway board directory, starts the door on it and plays scripted visits, so that
 * tests can compare the files left behind with those written before. A Board must exist first,
 * since a Call runs the door in its directory and hands the test the caller's end of the line. The
 * visit helpers drive that end by waiting for each prompt before typing. Afterwards GameFiles and
 * DropFileLine read the directory afresh, while drop_before and a Seed keep the starting bytes.
 */
#include "board.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/dos_files.h"

namespace testing_support {

// Only standard output is collected and the exit status is dropped, so a command that fails looks
// like one that printed little or nothing.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A closing CR LF adds no empty line, but blank lines inside the text are kept: "a\r\n\r\nb" gives
// "a", "" and "b".
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Each record is six lines, 1200 in all; the sixth is "1" except in record 200, where "2" closes
// the file.
std::string EasyQuestions() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 200; ++n) {
    std::string k = std::to_string(n);
    lines.insert(lines.end(), {k, "What is the answer to question " + k + "?", "1) Right " + k + "    2) Wrong",
                               "3) Wrong    4) Wrong", "Right " + k, n == 200 ? "2" : "1"});
  }
  return CrLf(lines);
}

std::string LongQuestions(size_t length) {
  return CrLf({"1", std::string(length, 'Q'), std::string(length, '1'), std::string(length, '3'),
               std::string(length, 'A'), "1", "200", "-", "-", "-", "-", "2"});
}

namespace {
std::string DateOf(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
  return buf;
}
}  // namespace

// The replacement is ten characters, as long as MM-DD-YYYY, so offsets and sizes in fixed-length
// records stay the same.
std::string MaskRecentDates(std::string bytes) {
  std::time_t now = std::time(nullptr);
  for (const std::string& date : {DateOf(now), DateOf(now - 24 * 3600), DateOf(now + 24 * 3600)}) {
    for (size_t at = bytes.find(date); at != std::string::npos; at = bytes.find(date, at + 1))
      bytes.replace(at, date.size(), "<today>   ");
  }
  return bytes;
}

std::string Today() { return DateOf(std::time(nullptr)); }

namespace {

/// A PCBoard 14 record for a caller on COM1 at 38400 with 45 minutes.
std::string Pcboard14Record(const std::string& caller) {
  // Each replacement is exactly as long as the field it overwrites, because the record is
  // addressed by byte offset and a shorter name would shift what follows. "JANE CALLER" (11) gets
  // 14 blanks.
  std::string record = ReadFile(SourcePath("examples/pcboard14/PCBOARD.SYS"));
  record.replace(13, 5, "38400");
  record.replace(18, 5, "38400");
  std::string name = caller.substr(0, 25);
  name.resize(25, ' ');
  record.replace(84, 25, name);
  record[125] = '1';
  return record;
}

}  // namespace

// The drop file's name is settled first because DOORCONF.CFG has to name the same file that is
// written below.
Board::Board(const std::string& caller, Drop drop) {
  drop_name = drop == Drop::kDoorSys ? "DOOR.SYS" : "PCBOARD.SYS";
  Write("DOORCONF.CFG", CrLf({drop_name, "TEST BBS", "SAM", "SYSOP"}));
  if (drop == Drop::kDoorSys) {
    drop_before = CrLf(DoorSysLines({.caller = caller}));
  } else {
    drop_before = Pcboard14Record(caller);
  }
  Write(drop_name, drop_before);
  Write("LORVO.DAT", EasyQuestions());
}

// If no line can be made, `door` and `caller` stay null, so a test has to check them before use.
Call::Call(const Board& board, LineKind kind, int buffer, DoorOptions options) {
  if (kind == LineKind::kTelnet) {
    ListenAddress address = FreeListenAddress();
    options.com1 = address.Setting();
    // The door is started before the connection is tried, since it is the side that listens on
    // this address.
    door = std::make_unique<DoorProcess>(board.path(), options);
    caller = std::make_unique<Caller>(ConnectTo(address));
    return;
  }
  int fds[2] = {-1, -1};
  if (kind == LineKind::kPty) {
    // PtyPair fills the master first: the caller gets it in fds[1] and the door gets the slave in
    // fds[0].
    if (!PtyPair(fds[1], fds[0])) return;
  } else if (!StreamPair(fds, buffer)) {
    return;
  }
  OnStdio(board.path(), fds[0], fds[1], std::move(options));
}

Call::Call(const std::string& dir, DoorOptions options) {
  int fds[2] = {-1, -1};
  if (StreamPair(fds)) OnStdio(dir, fds[0], fds[1], std::move(options));
}

void Call::OnStdio(const std::string& dir, int door_end, int caller_end, DoorOptions options) {
  options.com1 = "stdio";
  options.stdio = door_end;
  // With the caller on stdio the sysop's messages go to syslog; the test
  // reads them from a log that is its own pipe instead.
  bool logged = false;
  for (const auto& [name, value] : options.env) logged = logged || name == "LORVO_LOG";
  if (!logged) options.env.emplace_back("LORVO_LOG", "/dev/stderr");
  door = std::make_unique<DoorProcess>(dir, options);
  // The door has its own copy by now; if this one stayed open, the caller's end would not see the
  // line close when the door exits.
  close(door_end);
  caller = std::make_unique<Caller>(caller_end);
}

void ExpectNothingLeftBeside(const Board& board) {
  for (const auto& [name, bytes] : board.GameFiles()) EXPECT_EQ(name.find(".lvtmp"), std::string::npos) << name;
}

void SetUpNode(const std::string& dir, const std::string& folder, const DoorSysCall& call) {
  mkdir((dir + "/" + folder).c_str(), 0755);
  WriteFile(dir + "/" + folder + ".CFG", CrLf({folder + "\\DOOR.SYS", "TEST BBS", "SAM", "SYSOP"}));
  WriteFile(dir + "/" + folder + "/DOOR.SYS", CrLf(DoorSysLines(call)));
}

// A failed ASSERT leaves only this function, so the test that called it carries on unless it
// checks for the failure.
void PlayToTheEnd(Caller& c, bool new_player) {
  if (new_player) {
    ASSERT_TRUE(c.WaitFor("We Will Create A Player Data File For You!"));
  }
  ASSERT_TRUE(c.WaitFor("Press Enter To Start Playing"));
  ASSERT_TRUE(c.Send("\r"));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(c.Send("1\r"));
  ASSERT_TRUE(c.WaitFor("To Return To TEST BBS: "));
  ASSERT_TRUE(c.Send("5\r"));
  ASSERT_TRUE(c.WaitFor("Press Enter To Exit"));
  ASSERT_TRUE(c.Send("\r"));
  c.ReadToEnd(10);
}

void SkipsAhead(Caller& c) {
  ASSERT_TRUE(c.WaitFor("Press Enter To Start Playing"));
  // Sent in one piece, 17 bytes: the Enter for the prompt, then eight pairs of a blank and a CR.
  std::string ahead = "\r";
  for (int i = 0; i < 8; ++i) ahead += " \r";
  ASSERT_TRUE(c.Send(ahead));
  usleep(3000000);  // the first question's pause, then the showings
}

Seed SeedReturningPlayer(const Board& board, int extra) {
  Seed seed;
  seed.player = PlayerFileBytes({"JANE CALLER", kLongAgo, " 120"});
  seed.bulletin = BulletinBytes("OTHER ONE", 50, kLongAgo) + BulletinBytes("JANE CALLER", 120, kLongAgo);
  // Player i has i points, so an `extra` of 3 adds PLAYER 0 to PLAYER 2 with 0, 1 and 2, after the
  // scores 50 and 120.
  for (int i = 0; i < extra; ++i) seed.bulletin += BulletinBytes("PLAYER " + std::to_string(i), i, kLongAgo);
  board.Write(kPlayerFile, seed.player);
  board.Write(kBulletin, seed.bulletin);
  return seed;
}

// Reads the file as it is now, not drop_before. A number out of range gives "", the same as a line
// that is blank.
std::string Board::DropFileLine(int number) const {
  std::vector<std::string> lines = TextLines(Read(drop_name));
  return number >= 1 && static_cast<size_t>(number) <= lines.size() ? lines[static_cast<size_t>(number - 1)] : "";
}

std::map<std::string, std::string> Board::GameFiles() const {
  std::map<std::string, std::string> files;
  // The door's folder for files made beside its own is no file of the game:
  // what it holds is listed under its name instead.
  const std::string beside(pc::kTemporaryFolder);
  // The empty name stands for the board directory itself. A folder that does not exist fails to
  // open and simply adds nothing.
  for (const std::string& folder : {std::string(), beside})
    if (DIR* d = opendir(Path(folder).c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        const std::string name = folder.empty() ? entry : folder + "/" + entry;
        if (name == drop_name || name == beside) continue;
        files[name] = Read(name);
      }
      closedir(d);
    }
  return files;
}

// The sample's path is left unquoted for the shell to expand the `*`. The questions are copied
// second, so they replace any LORVO.DAT that came with the sample.
SampleBbs::SampleBbs(const std::string& example) {
  Shell("cp " + SourcePath("examples/" + example) + "/* " + dir_.path() + "/ && cp " +
        SourcePath("data/LORVO.DAT") + " " + dir_.path() + "/");
}

}  // namespace testing_support
