#include "pc/rewrite_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fake_file_system.h"
#include "pc/dos_files.h"
#include "pc/record_file.h"

namespace pc {
namespace {

using testing_support::FakeFileSystem;

TEST(RewriteJournal, ItsBytesHoldTheRewriteWholeOrNothing) {
  const RewriteJournal journal{7, 42, "old bytes", "new"};
  const std::string bytes = JournalBytes(journal);
  std::optional<RewriteJournal> back = ParseJournal(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->device, 7u);
  EXPECT_EQ(back->inode, 42u);
  EXPECT_EQ(back->old_bytes, "old bytes");
  EXPECT_EQ(back->new_bytes, "new");
  // A journal cut short anywhere, or with a byte too many, is none.
  for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(ParseJournal(bytes.substr(0, cut))) << cut;
  EXPECT_FALSE(ParseJournal(bytes.substr(0, 40) + "x" + bytes.substr(40)));
}

// Only the states a rewrite passes through count as caught midway.
TEST(RewriteJournal, TellsAFileCaughtMidwayFromAnyOther) {
  const RewriteJournal shorter{1, 1, "AAAAAA", "BBB"};
  const RewriteJournal longer{1, 1, "AAA", "BBBBBB"};
  struct Case {
    const RewriteJournal& journal;
    const char* now;
    bool midway;
  };
  const Case cases[] = {
      {shorter, "AAAAAA", false},  // not begun
      {shorter, "BBB", false},     // done
      {shorter, "BBBAAA", true},   // written, not yet cut
      {shorter, "BAAAAA", true},   // a write part way
      {shorter, "BBBAA", true},    // cut part way (the old bytes put back after a failure)
      {shorter, "BBBCAA", false},  // a byte neither had: someone else's
      {shorter, "BB", false},      // shorter than either
      {longer, "BBBB", true},      // part way past the old end
      {longer, "BBBBBBB", false},  // longer than either
      {longer, "ABBBBB", true},    // old bytes put back part way
      {longer, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CaughtMidway(c.now, c.journal), c.midway) << c.now;
}

constexpr char kOld[] = "COM1:\r\n38400\r\nJOHN SMITH\r\n60\r\n";
constexpr char kShorter[] = "COM1:\r\n38400\r\nJOHN SMITH\r\n5\r\n";
constexpr char kLonger[] = "COM1:\r\n38400\r\nJOHN SMITH\r\n120\r\n";
constexpr char kBoards[] = "COM1:\r\n38400\r\nANN LEE\r\n45\r\n";  // the next call's

/// Where the rewrite goes in place, and so under a journal.
struct InPlace {
  const char* what;
  std::function<void(FakeFileSystem&)> setup;
};
const InPlace kInPlace[] = {
    {"a second name", [](FakeFileSystem& fs) { EXPECT_EQ(fs.Link("/bbs/DOOR.SYS", "/bbs/NODE1.SYS"), 0); }},
    {"a folder that takes no name", [](FakeFileSystem& fs) { fs.ChangeMode("/bbs", 0555); }},
    // (the first rename onto a name that begins with DOOR.SYS is the one over it)
    {"a mount point", [](FakeFileSystem& fs) { fs.Fail(FakeFileSystem::Step::kRename, "DOOR.SYS", EBUSY, 1); }},
};

/// How the next door or tool opens the file.
struct Opener {
  const char* what;
  std::function<std::string(DosFiles&)> read;
};
const Opener kOpeners[] = {
    {"read whole", [](DosFiles& files) { return files.ReadFile("/bbs/DOOR.SYS").value_or("(unreadable)"); }},
    {"opened under its lock",
     [](DosFiles& files) {
       RecordFile file;
       if (file.Open(files, "/bbs/DOOR.SYS", 1, false, true) != doserr::kNone) return std::string("(unopened)");
       return file.Bytes();
     }},
};

std::vector<std::string> Journals(FakeFileSystem& fs) {
  std::vector<std::string> found;
  for (const char* dir : {"/bbs", "/door"})
    for (const std::string& name : fs.Names(dir))
      if (name.find(kJournalMark) != std::string::npos) found.push_back(name);
  return found;
}

// A rewrite in place killed at every call that changes the disk: the file
// the next opener reads, and the one left on the disk after it, is the old
// one or the new one, and no journal stays.
TEST(RewriteJournal, ARewriteKilledAnywhereEndsOldOrNew) {
  int points = 0;
  for (const InPlace& place : kInPlace)
    for (const char* bytes : {kShorter, kLonger})
      for (const Opener& opener : kOpeners) {
        bool killed = true;
        for (int n = 1; killed; ++n) {
          SCOPED_TRACE(std::string(place.what) + ", " + std::to_string(std::string(bytes).size()) + " bytes, " +
                       opener.what + ", killed at change " + std::to_string(n));
          FakeFileSystem fs;
          fs.MakeDirectory("/bbs");
          fs.MakeDirectory("/door");  // the door's own folder, where a journal goes when the file's cannot take one
          fs.WriteFile("/bbs/DOOR.SYS", kOld, 0666);
          place.setup(fs);
          DosFiles writer(fs, "/door");
          fs.KillAt(n);
          try {
            ASSERT_EQ(writer.ReplaceFile("/bbs/DOOR.SYS", bytes), doserr::kNone);
            killed = false;
          } catch (const FakeFileSystem::Killed&) {
            ++points;
          }
          fs.KillAt(0);
          DosFiles next(fs, "/door");
          const std::string read = opener.read(next);
          EXPECT_TRUE(read == kOld || read == bytes) << read;
          EXPECT_EQ(fs.ReadFile("/bbs/DOOR.SYS"), read);
          if (!killed) {
            EXPECT_EQ(read, bytes);
          }
          EXPECT_EQ(Journals(fs), std::vector<std::string>{});
        }
      }
  std::printf("[ measure  ] rewrites in place killed at %d points, each ended old or new\n", points);
  EXPECT_GT(points, 0);
}

/// A fake disk on which another user may change a name the moment after
/// the door has looked at it: `after_look` runs once, after the next look
/// at `watched` that does not follow links.
class ChangedAfterLook : public FakeFileSystem {
 public:
  int Status(const std::string& path, FileStatus& status, bool follow_links = true) override {
    const int looked = FakeFileSystem::Status(path, status, follow_links);
    if (!follow_links && path == watched && after_look) std::exchange(after_look, nullptr)();
    return looked;
  }
  std::string watched;
  std::function<void()> after_look;
};

/// A torn DOOR.SYS and the journal a killed door left beside it.
struct LeftBehind {
  ChangedAfterLook fs;
  std::string journal_path = "/bbs/DOOR.SYS.lvjournal";
  LeftBehind() {
    fs.MakeDirectory("/bbs");
    fs.WriteFile("/bbs/DOOR.SYS", std::string(kShorter) + std::string(kOld).substr(std::string(kShorter).size()),
                 0644);
    EXPECT_EQ(fs.Link("/bbs/DOOR.SYS", "/bbs/NODE1.SYS"), 0);
    FileStatus status;
    EXPECT_EQ(fs.Status("/bbs/DOOR.SYS", status), 0);
    fs.WriteFile(journal_path, JournalBytes({status.device, status.inode, kOld, kShorter}), 0600);
  }
};

// A journal is acted on only when its writer is gone, it was made by a user
// who may write the file, and it is about the file as it stands; the file
// is touched only when it is caught midway.
TEST(RewriteJournal, ALeftJournalIsActedOnOnlyWhenThatIsSafe) {
  struct Case {
    const char* what;
    std::function<void(LeftBehind&)> setup;
    std::string read;  // what the next opener reads ("" for the file as set up)
    bool journal_stays;
  };
  const std::string torn = std::string(kShorter) + std::string(kOld).substr(std::string(kShorter).size());
  const Case cases[] = {
      {"left by a killed door", [](LeftBehind&) {}, kShorter, false},
      {"its writer at work", [](LeftBehind& l) { l.fs.HoldLock(l.journal_path); }, torn, true},
      {"planted by another user", [](LeftBehind& l) { l.fs.ChangeOwner(l.journal_path, 2000, 2000); }, torn, true},
      {"put in its place by another user once it was looked at",
       [&torn](LeftBehind& l) {
         // Byte for byte the torn file is the planted journal's own rewrite
         // caught midway, so a door that acts on it writes the planter's
         // bytes; and it is as long as the journal looked at.
         std::string planted_old = torn, planted_new = torn.substr(0, torn.size() - 1);
         planted_old[0] ^= 1;
         planted_new.replace(1, 4, "EVIL");
         FileStatus status;
         EXPECT_EQ(l.fs.Status("/bbs/DOOR.SYS", status), 0);
         l.fs.watched = l.journal_path;
         l.fs.after_look = [&l, status, planted_old, planted_new] {
           l.fs.WriteFile("/bbs/planted", JournalBytes({status.device, status.inode, planted_old, planted_new}), 0644);
           l.fs.ChangeOwner("/bbs/planted", 2000, 2000);
           EXPECT_EQ(l.fs.Rename("/bbs/planted", l.journal_path), 0);
         };
       },
       torn, true},
      {"the board replaced the file since", [](LeftBehind& l) { l.fs.WriteFile("/bbs/DOOR.SYS", kBoards); },
       kBoards, false},
      {"the board rewrote it where it stands",
       [](LeftBehind& l) {
         FileSystem::Opened opened = l.fs.Open("/bbs/DOOR.SYS", O_WRONLY | O_TRUNC, 0);
         EXPECT_EQ(WriteAllAt(*opened.file, kBoards, 0), 0);
       },
       kBoards, false},
      {"a file that cannot be written", [](LeftBehind& l) { l.fs.ChangeMode("/bbs/DOOR.SYS", 0444); }, torn, true},
      {"not a whole journal",
       [](LeftBehind& l) { l.fs.WriteFile(l.journal_path, "LVJ1 cut short", 0600); }, torn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeftBehind left;
    c.setup(left);
    DosFiles next(left.fs, "/bbs");
    EXPECT_EQ(next.ReadFile("DOOR.SYS"), c.read);
    EXPECT_EQ(left.fs.ReadFile(left.journal_path).has_value(), c.journal_stays);
  }
}

}  // namespace
}  // namespace pc
