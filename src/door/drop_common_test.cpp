// The steps every reader and write-back shares, through the whole door:
// the file test, the failures at start-up and at exit, the time bank.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "door/drop_file.h"
#include "drop_files.h"

namespace {

using testing_support::ColourOf;
using testing_support::CrLf;
using testing_support::StartAndEnd;
using testing_support::TestBbs;

// Takes the door through the steps all drop files share and checks the exit status, the messages
// in colour 12 and the file left on disk. Tests write the configuration and the drop file first,
// then run the door: start tests call StartDoor alone, while exit tests use StartAndEnd, whose
// callback runs after the reading and before the write-back, which is where they change, remove or
// replace the file. A fault at the start gives a status other than 0; a failed write-back is only
// reported and the status stays 0. The usual caller is local, so no port is opened, and the time
// is given both as seconds and as minutes.
std::vector<std::string> LocalDoorSys(int minutes = 60) {
  return testing_support::DoorSysLines({"COM0:", "0", 1, "JANE DOE", std::to_string(minutes * 60), minutes});
}

TEST(DropFileStart, ReaderFillsTheCallAndStartsTheTimeBank) {
  // The clock counts seconds from midnight, so this is 12:30:15; the 15 seconds must show in
  // neither the start time nor the logoff minute.
  TestBbs bbs(12 * 3600.0 + 30 * 60 + 15);
  bbs.WriteConfig("DOOR.SYS", "TEST BBS", "SAM", "SYSOP");
  bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(45)));
  int status = bbs.RunDoor([](door::Door& d) { d.StartDoor(); });
  ASSERT_EQ(status, 0) << bbs.screen().Dump();
  const door::DoorContext& ctx = bbs.door().ctx();
  // ReadDropFile joins this from the configuration's first and last name, before the drop file is
  // opened.
  EXPECT_EQ(ctx.SysopName, "SAM SYSOP");
  EXPECT_EQ(ctx.DataBits, 8);
  EXPECT_EQ(ctx.ConnectSpeed, 1);
  // 750 minutes since midnight plus the 45 allowed gives 795.
  EXPECT_EQ(ctx.LogoffMinute, 12 * 60 + 30 + 45);
  EXPECT_EQ(ctx.TimeLeft, 45);
  EXPECT_EQ(ctx.DoorStartTime, "12:30");
  EXPECT_EQ(ctx.MinutesCredited, 0);
}

TEST(DropFileStart, LogoffMinuteWrapsAtMidnight) {
  TestBbs bbs(23 * 3600.0 + 50 * 60);
  bbs.WriteConfig();
  bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(60)));
  ASSERT_EQ(bbs.RunDoor([](door::Door& d) { d.StartDoor(); }), 0);
  // 23:50 is minute 1430; 60 more make 1490, and taking off the day's 1440 leaves 50. The time
  // left must not be upset by the wrap.
  EXPECT_EQ(bbs.door().ctx().LogoffMinute, 50);
  EXPECT_EQ(bbs.door().ctx().TimeLeft, 60);
}

TEST(DropFileStart, MissingFileStopsWithItsName) {
  TestBbs bbs;
  bbs.WriteConfig("DOOR.SYS");
  EXPECT_NE(bbs.RunDoor([](door::Door& d) { d.StartDoor(); }), 0);
  EXPECT_EQ(ColourOf(bbs.screen(), "Could not find ( DOOR.SYS )!"), 12) << bbs.screen().Dump();
}

// What stands where a file the start reads belongs is refused at once, with
// the file's name and what it is; nothing waits on a FIFO or a device.
TEST(DropFileStart, WhatIsNoFileIsRefusedAtOnceByName) {
  struct Case {
    const char* name;
    const char* config_path;  // the drop file the configuration names
    // Takes the TestBbs as an argument because a plain function pointer accepts only lambdas that
    // capture nothing.
    void (*make)(TestBbs& bbs);
    std::string message;
  };
  const Case cases[] = {
      // The file test answers Y for a path it cannot search; the read then fails.
      {"MissingFolder", "NODE1\\DOOR.SYS", [](TestBbs&) {}, "Could not read ( NODE1\\DOOR.SYS ): its folder is not there!"},
      {"Folder", "DOOR.SYS", [](TestBbs& bbs) { ASSERT_EQ(mkdir(bbs.Path("DOOR.SYS").c_str(), 0755), 0); },
       "Could not read ( DOOR.SYS ): it is a folder, not a file!"},
      {"Fifo", "DOOR.SYS", [](TestBbs& bbs) { ASSERT_EQ(mkfifo(bbs.Path("DOOR.SYS").c_str(), 0644), 0); },
       "Could not read ( DOOR.SYS ): it is a FIFO, not a file!"},
      {"Device", "DOOR.SYS", [](TestBbs& bbs) { ASSERT_EQ(symlink("/dev/zero", bbs.Path("DOOR.SYS").c_str()), 0); },
       "Could not read ( DOOR.SYS ): it is a device, not a file!"},
      {"FifoForTheConfiguration", "DOOR.SYS",
       [](TestBbs& bbs) {
         // WriteConfig has already made this file, and mkfifo fails on a name that is taken.
         std::remove(bbs.Path("DOORCONF.CFG").c_str());
         ASSERT_EQ(mkfifo(bbs.Path("DOORCONF.CFG").c_str(), 0644), 0);
       },
       "Configuration file ( DOORCONF.CFG ) could not be read: it is a FIFO, not a file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBbs bbs;
    bbs.WriteConfig(c.config_path);
    // Runs after WriteConfig so that a case can put something else in the configuration's place.
    c.make(bbs);
    EXPECT_NE(bbs.RunDoor([](door::Door& d) { d.StartDoor(); }), 0);
    EXPECT_EQ(ColourOf(bbs.screen(), c.message), 12) << bbs.screen().Dump();
  }
}

TEST(DropFileStart, ShortFileStopsAndStaysUntouched) {
  TestBbs bbs;
  bbs.WriteConfig();
  std::vector<std::string> lines = LocalDoorSys();
  lines.resize(18);
  bbs.Write("DOOR.SYS", CrLf(lines));
  EXPECT_NE(bbs.RunDoor([](door::Door& d) { d.StartDoor(); }), 0);
  EXPECT_EQ(ColourOf(bbs.screen(), "Drop file ( DOOR.SYS ) is too short: line 19 of 30 is missing!"), 12)
      << bbs.screen().Dump();
  EXPECT_EQ(bbs.Read("DOOR.SYS"), CrLf(lines));
  // ReadDropFile parses into a copy of the context and moves it over only when no fault came back,
  // so the name is still empty.
  EXPECT_EQ(bbs.door().ctx().CallerName, "");  // nothing of the file was taken
}

TEST(DropFileStart, AConfigurationOrDropFileOverAMegabyteIsRefusedUnread) {
  // A real file's lines, then filler lines up to the limit or one byte past it.
  auto padded = [](const std::string& text, size_t size) { return text + std::string(size - text.size(), '\n'); };
  const std::string config = CrLf({"DOOR.SYS", "TEST BBS", "SAM", "SYSOP"});
  const std::string drop = CrLf(LocalDoorSys(60));
  // Tests both sides of the limit: exactly kDoorFileLimit bytes are accepted, one more is refused.
  // The configuration and the drop file are tried separately, so each message can be tied to its
  // own file.
  struct Case {
    size_t config_size, drop_size;
    std::string message;  // empty: the door starts
  };
  const std::vector<Case> cases = {
      {door::kDoorFileLimit, door::kDoorFileLimit, ""},
      {door::kDoorFileLimit + 1, drop.size(), "Configuration file ( DOORCONF.CFG ) is over 1 MB!"},
      {config.size(), door::kDoorFileLimit + 1, "Drop file ( DOOR.SYS ) is over 1 MB!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TestBbs bbs;
    // padded subtracts unsigned sizes, so the size asked for must never be below the text's own
    // length; an equal size adds nothing.
    bbs.Write("DOORCONF.CFG", padded(config, c.config_size));
    bbs.Write("DOOR.SYS", padded(drop, c.drop_size));
    int status = bbs.RunDoor([](door::Door& d) { d.StartDoor(); });
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << bbs.screen().Dump();
      EXPECT_EQ(bbs.door().ctx().CallerName, "JANE DOE");
      continue;
    }
    EXPECT_NE(status, 0);
    EXPECT_EQ(ColourOf(bbs.screen(), c.message), 12) << bbs.screen().Dump();
    EXPECT_EQ(bbs.door().ctx().CallerName, "");
    EXPECT_EQ(bbs.Read("DOOR.SYS"), padded(drop, c.drop_size));
  }
}

TEST(DropFileExit, WritesTheFileBack) {
  TestBbs bbs;
  bbs.WriteConfig();
  bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(60)));
  ASSERT_EQ(StartAndEnd(bbs, "DOORCONF.CFG", [](door::Door& d) { d.ctx().PageBellOn = -1; }), 0)
      << bbs.screen().Dump();
  EXPECT_EQ(bbs.Read("DOOR.SYS"), CrLf(testing_support::With(LocalDoorSys(60), 8, "-1")));
}

TEST(DropFileExit, TheMinutesComeBackAsTheyStand) {
  // Each text is shown, so the time check runs as in a visit: a bank of a
  // day or more is no time up, and credited minutes are written once.
  struct Case {
    const char* what;
    int minutes;
    // Added during the visit through AddMinutes; 1435 read and 5 credited must come back as 1440,
    // so adding the credit twice would show as 1445.
    float credited;
    float written;  // DOOR.SYS line 19, or PCBoard 12's seconds / 60
  } cases[] = {
      {"DOOR.SYS of 9999 minutes", 9999, 0, 9999},
      {"DOOR.SYS of a day", 1440, 0, 1440},
      {"DOOR.SYS of a day less 5, and one right answer", 1435, 5, 1440},
      {"PCBoard 12 of an hour, and one right answer", 60, 5, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The start of the case's description selects the board, so rewording it can change which file
    // the case runs on.
    bool pcboard = std::string(c.what).rfind("PCBoard", 0) == 0;
    TestBbs bbs;
    std::string pcboard12 = testing_support::ReadFile(testing_support::SourcePath("examples/pcboard12-com1/PCBOARD.SYS"));
    float seconds = static_cast<float>(c.minutes * 60);
    // Overwrites the four bytes at offset 76 with a float in the machine's own byte order, 3600
    // for an hour; the length of the record stays the same.
    pcboard12.replace(76, 4, reinterpret_cast<const char*>(&seconds), 4);
    bbs.WriteConfig(pcboard ? "PCBOARD.SYS" : "DOOR.SYS");
    // Both files are written in every case, but the configuration names just one of them.
    bbs.Write("PCBOARD.SYS", pcboard12);
    bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(c.minutes)));
    bool played = false;
    int status = StartAndEnd(bbs, pcboard ? "DOORCONF.CFG PCB121" : "DOORCONF.CFG", [&](door::Door& d) {
      d.Show("Right!", 0, 1, 10);
      d.AddMinutes(c.credited);
      d.Show("Next question", 0, 1, 10);
      // Set last, so it stays false if the time check in either Show ends the visit early.
      played = true;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(played) << bbs.screen().Dump();
    EXPECT_FALSE(bbs.Saw("Sorry, but your time is up!"));
    if (pcboard) {
      float written = 0;
      std::memcpy(&written, bbs.Read("PCBOARD.SYS").data() + 76, 4);
      // Whole seconds of this size are exact in a float (65 minutes are 3900), so a plain
      // comparison is enough.
      EXPECT_EQ(written, c.written * 60);
    } else {
      std::vector<std::string> lines = testing_support::SplitLines(bbs.Read("DOOR.SYS"));
      ASSERT_EQ(lines.size(), 30u);
      // In the form the lines were read in: digits alone.
      EXPECT_EQ(lines[17], std::to_string(static_cast<int>(c.written * 60)));
      EXPECT_EQ(lines[18], std::to_string(static_cast<int>(c.written)));
    }
  }
}

TEST(DropFileExit, AFileGrownPastAMegabyteIsReportedAndLeftAlone) {
  TestBbs bbs;
  bbs.WriteConfig();
  bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(60)));
  // All the lines are still there, followed by filler as long as the limit itself, so size is the
  // only ground for refusing the file.
  const std::string grown = CrLf(LocalDoorSys(60)) + std::string(door::kDoorFileLimit, '\n');
  int status = StartAndEnd(bbs, "DOORCONF.CFG", [&](door::Door&) { bbs.Write("DOOR.SYS", grown); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ColourOf(bbs.screen(), "Could not write back ( DOOR.SYS ): it is over 1 MB!"), 12)
      << bbs.screen().Dump();
  EXPECT_EQ(bbs.Read("DOOR.SYS"), grown);
}

TEST(DropFileExit, VanishedFileIsReportedAndTheExitGoesOn) {
  TestBbs bbs;
  bbs.WriteConfig();
  bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(60)));
  int status = StartAndEnd(bbs, "DOORCONF.CFG", [&](door::Door&) { std::remove(bbs.Path("DOOR.SYS").c_str()); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ColourOf(bbs.screen(), "Could not write back ( DOOR.SYS ): the file is gone!"), 12)
      << bbs.screen().Dump();
  // The write-back reads the file again before replacing it and stops when that fails, so no new
  // file appears under the old name.
  EXPECT_FALSE(testing_support::FileExistsOnHost(bbs.Path("DOOR.SYS")));
}

TEST(DropFileExit, FileCutShortAtExitIsLeftAlone) {
  TestBbs bbs;
  bbs.WriteConfig();
  bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(60)));
  // One line is left. The exit reads only the first 5 lines again, so the message counts to 5,
  // where the same fault at the start counts to 30.
  int status = StartAndEnd(bbs, "DOORCONF.CFG", [&](door::Door&) { bbs.Write("DOOR.SYS", "COM0:\r\n"); });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(bbs.Saw("Could not write back ( DOOR.SYS ): it is too short: line 2 of 5 is missing!"))
      << bbs.screen().Dump();
  EXPECT_EQ(bbs.Read("DOOR.SYS"), "COM0:\r\n");
}

// Covers the record write-back, which opens the file in place instead of replacing it. With 40
// bytes there is not one whole 128-byte record, so it stops at the record count, before anything
// is formatted or written.
TEST(DropFileExit, RecordFailuresAreReportedAndNothingIsCreated) {
  struct Case {
    const char* name;
    void (*at_exit)(TestBbs& bbs);
    std::string message;
  };
  const Case cases[] = {
      {"Gone", [](TestBbs& bbs) { std::remove(bbs.Path("PCBOARD.SYS").c_str()); },
       "Could not write back ( PCBOARD.SYS ): the file is gone!"},
      {"CutShort", [](TestBbs& bbs) { bbs.Write("PCBOARD.SYS", std::string(40, ' ')); },
       "Could not write back ( PCBOARD.SYS ): it is too short!"},
      {"ADirectory",
       [](TestBbs& bbs) {
         // The name must be free first, since mkdir does not replace an existing file.
         std::remove(bbs.Path("PCBOARD.SYS").c_str());
         mkdir(bbs.Path("PCBOARD.SYS").c_str(), 0755);
       },
       "Could not write back ( PCBOARD.SYS ): it is a folder, not a file!"},
      {"AFifo",
       [](TestBbs& bbs) {
         std::remove(bbs.Path("PCBOARD.SYS").c_str());
         mkfifo(bbs.Path("PCBOARD.SYS").c_str(), 0644);
       },
       "Could not write back ( PCBOARD.SYS ): it is a FIFO, not a file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new board for each case, so that a folder or FIFO left by one cannot reach the next.
    TestBbs bbs;
    bbs.WriteConfig("PCBOARD.SYS");
    bbs.Write("PCBOARD.SYS", testing_support::ReadFile(testing_support::SourcePath("examples/pcboard14/PCBOARD.SYS")));
    EXPECT_EQ(StartAndEnd(bbs, "DOORCONF.CFG", [&](door::Door&) { c.at_exit(bbs); }), 0);
    EXPECT_EQ(ColourOf(bbs.screen(), c.message), 12) << bbs.screen().Dump();
  }
}

// The same two replacements for a text file, which goes through ReadFile and ReplaceFile rather
// than through a record.
TEST(DropFileExit, TextFileThatIsNoLongerAFileIsLeftAlone) {
  for (bool fifo : {false, true}) {
    TestBbs bbs;
    bbs.WriteConfig();
    bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(60)));
    int status = StartAndEnd(bbs, "DOORCONF.CFG", [&](door::Door&) {
      std::remove(bbs.Path("DOOR.SYS").c_str());
      if (fifo)
        mkfifo(bbs.Path("DOOR.SYS").c_str(), 0644);
      else
        mkdir(bbs.Path("DOOR.SYS").c_str(), 0755);
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(bbs.Saw(std::string("Could not write back ( DOOR.SYS ): it is a ") + (fifo ? "FIFO" : "folder") +
                        ", not a file!"))
        << bbs.screen().Dump();
  }
}

TEST(DropFileExit, KeepsTheFilePermissions) {
  TestBbs bbs;
  bbs.WriteConfig();
  bbs.Write("DOOR.SYS", CrLf(LocalDoorSys(60)));
  // chmod is not narrowed by the umask, so the mode before the run is exactly 0640; it is set
  // before the start because the exit rewrites the file.
  ASSERT_EQ(chmod(bbs.Path("DOOR.SYS").c_str(), 0640), 0);
  ASSERT_EQ(StartAndEnd(bbs), 0);
  struct stat st {};
  ASSERT_EQ(stat(bbs.Path("DOOR.SYS").c_str(), &st), 0);
  // The mask removes the file type bits, which stat returns in the same number as the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
