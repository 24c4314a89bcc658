#include "pc/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "fake_file_system.h"
#include "harness.h"
#include "lock_holder.h"
#include "pc/machine.h"
#include "test_waiter.h"

namespace pc {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

TEST(RecordFile, ReadsPastTheEndAsZeros) {
  TempDir dir;
  DosFiles files(dir.path());
  RecordFile f;
  ASSERT_EQ(f.Open(files, "PLAYER.DAT", 128, true, true), 0);
  EXPECT_EQ(f.RecordCount(), 0u);
  EXPECT_EQ(f.Write(2, "abc"), 0);
  EXPECT_EQ(f.RecordCount(), 2u);
  EXPECT_EQ(f.Read(1), std::string(128, '\0'));
  EXPECT_EQ(f.Read(2).substr(0, 4), std::string("abc\0", 4));
  EXPECT_EQ(f.Read(9), std::string(128, '\0'));
  f.Close();
  EXPECT_EQ(ReadFile(dir.path() + "/PLAYER.DAT").size(), 256u);
}

// A disk with room for part of a record: the part that went out is taken
// back, so the file never ends in half a record; a record in place needs no
// room and goes in.
TEST(RecordFile, ARecordTheDiskCannotTakeWholeIsTakenBack) {
  testing_support::FakeFileSystem fs;
  fs.MakeDirectory("/bbs");
  fs.WriteFile("/bbs/Lorvo.Win", std::string(43, 'a'));
  fs.FillDisk(20);
  DosFiles files(fs, "/bbs");
  RecordFile f;
  ASSERT_EQ(f.Open(files, "LORVO.WIN", 43, false, true), 0);
  EXPECT_EQ(fs.LocksTaken("Lorvo.Win"), 1);
  EXPECT_EQ(f.Write(2, std::string(43, 'b')), doserr::kWriteFault);
  EXPECT_EQ(f.RecordCount(), 1u);
  EXPECT_EQ(fs.ReadFile("/bbs/Lorvo.Win"), std::string(43, 'a'));
  EXPECT_EQ(f.Write(1, std::string(43, 'c')), doserr::kNone);
  EXPECT_EQ(fs.ReadFile("/bbs/Lorvo.Win"), std::string(43, 'c'));
}

// A locked file read whole through its own descriptor keeps the lock; a
// second descriptor of it closing lets the process's lock go (fcntl's rule,
// which the fake keeps), and so does closing the file.
TEST(RecordFile, ReadingALockedFileWholeKeepsItsLock) {
  using Op = testing_support::FakeFileSystem::Access::Op;
  testing_support::FakeFileSystem fs;
  fs.MakeDirectory("/bbs");
  fs.WriteFile("/bbs/JOHTH.DAT", std::string(256, 'a'));
  DosFiles files(fs, "/bbs");
  auto last = [&] { return fs.accesses().back(); };
  RecordFile f;
  ASSERT_EQ(f.Open(files, "JOHTH.DAT", 128, false, true), 0);
  ASSERT_EQ(last().op, Op::kLock);
  const int locked_by = last().fd;
  EXPECT_EQ(f.Bytes(), std::string(256, 'a'));
  EXPECT_EQ(last().op, Op::kRead);
  EXPECT_EQ(last().lock_fd, locked_by);

  ASSERT_TRUE(files.ReadFile("JOHTH.DAT"));
  EXPECT_EQ(last().op, Op::kUnlock);
  EXPECT_NE(last().fd, locked_by);
  EXPECT_EQ(last().lock_fd, locked_by);
  EXPECT_EQ(f.Write(1, "x"), doserr::kNone);
  EXPECT_EQ(last().lock_fd, 0);

  ASSERT_EQ(f.Open(files, "JOHTH.DAT", 128, false, true), 0);  // closes the first, which holds nothing now
  const size_t steps = fs.accesses().size();
  f.Close();
  ASSERT_EQ(fs.accesses().size(), steps + 1);
  EXPECT_EQ(last().op, Op::kUnlock);
}

/// JOHTH.DAT of two records of 'a', open under its lock, a step of the disk failing on cue.
struct TwoRecords {
  testing_support::FakeFileSystem fs;
  DosFiles files{fs, "/bbs"};
  RecordFile f;
  TwoRecords(testing_support::FakeFileSystem::Step step, int nth) {
    fs.MakeDirectory("/bbs");
    fs.WriteFile("/bbs/JOHTH.DAT", std::string(256, 'a'));
    fs.Fail(step, "JOHTH.DAT", EIO, nth);
    EXPECT_EQ(f.Open(files, "JOHTH.DAT", 128, false, true), 0);
  }
};

// A write that cannot read what it would cover has nothing to put back if it
// failed: it refuses, and the file stays as it was.
TEST(RecordFile, AWriteThatCannotReadWhatItCoversRefuses) {
  TwoRecords file(testing_support::FakeFileSystem::Step::kRead, 1);
  EXPECT_EQ(file.f.Write(2, "second"), doserr::kReadFault);
  EXPECT_EQ(file.fs.ReadFile("/bbs/JOHTH.DAT"), std::string(256, 'a'));
  EXPECT_EQ(file.f.Write(2, "second"), doserr::kNone);  // the disk reads again
  EXPECT_EQ(file.fs.ReadFile("/bbs/JOHTH.DAT"), std::string(128, 'a') + "second" + std::string(122, '\0'));
}

TEST(RecordFile, AFailedWriteLeavesTheOldRecord) {
  TwoRecords file(testing_support::FakeFileSystem::Step::kWrite, 2);
  EXPECT_EQ(file.f.Write(1, "first"), doserr::kNone);
  EXPECT_EQ(file.f.Write(2, "second"), doserr::kGeneralFailure);
  EXPECT_EQ(file.f.Read(2), std::string(128, 'a'));
  EXPECT_EQ(file.f.RecordCount(), 2u);
}

// What is no plain file under a player file's or the bulletin's name is
// refused at once, never opened and waited on.
TEST(RecordFile, WhatIsNoPlainFileIsRefusedAtOnce) {
  TempDir dir;
  DosFiles files(dir.path());
  ASSERT_EQ(mkfifo((dir.path() + "/JOHTH.DAT").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir.path() + "/Lorvo.Win").c_str(), 0755), 0);
  RecordFile f;
  EXPECT_EQ(f.Open(files, "JOHTH.DAT", 128, false, true), doserr::kIsFifo);
  EXPECT_EQ(f.Open(files, "JOHTH.DAT", 128, true, false), doserr::kIsFifo);
  EXPECT_EQ(f.Open(files, "LORVO.WIN", 43, false, true), doserr::kIsFolder);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(files.CreateNewFile("JOHTH.DAT", "records"), doserr::kFileExists);
}

// Records written together go in as one write, and on the disk; one that the
// disk cannot take whole leaves the file as it was, the part it overwrote put back.
TEST(RecordFile, RecordsWrittenTogetherGoInWholeOrNotAtAll) {
  using testing_support::FakeFileSystem;
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full disk" : "a later write fails");
    FakeFileSystem fs;
    fs.MakeDirectory("/bbs");
    const std::string old = std::string(128, 'a') + std::string(128, 'b');
    fs.WriteFile("/bbs/JOHTH.DAT", old);
    if (full)
      fs.FullFor("JOHTH.DAT");
    else
      fs.Fail(FakeFileSystem::Step::kWrite, "JOHTH.DAT", EIO, 2);
    DosFiles files(fs, "/bbs");
    RecordFile f;
    ASSERT_EQ(f.Open(files, "JOHTH.DAT", 128, false, true), 0);
    const std::string records = std::string(128, 'c') + std::string(128, 'd');
    EXPECT_EQ(f.WriteRecords(2, records), full ? doserr::kWriteFault : doserr::kNone);
    EXPECT_EQ(fs.ReadFile("/bbs/JOHTH.DAT"), full ? old : old.substr(0, 128) + records);
    if (!full) {
      EXPECT_EQ(fs.events().back(), "sync /bbs/JOHTH.DAT");
    }
  }
}

// Records written apart and put on the disk together: nothing is synced
// until Sync, which syncs once.
TEST(RecordFile, UnsyncedWritesWaitForOneSync) {
  testing_support::FakeFileSystem fs;
  fs.MakeDirectory("/bbs");
  DosFiles files(fs, "/bbs");
  RecordFile f;
  ASSERT_EQ(f.Open(files, "LD202611.DAT", 128, true, true), 0);
  const size_t synced = fs.events().size();
  EXPECT_EQ(f.WriteRecordsUnsynced(3, std::string(128, 'c')), doserr::kNone);
  EXPECT_EQ(f.WriteRecordsUnsynced(1, std::string(128, 'a')), doserr::kNone);
  EXPECT_EQ(fs.events().size(), synced);
  EXPECT_EQ(f.Sync(), doserr::kNone);
  ASSERT_EQ(fs.events().size(), synced + 1);
  EXPECT_EQ(fs.events().back(), "sync /bbs/LD202611.DAT");
  EXPECT_EQ(fs.ReadFile("/bbs/LD202611.DAT"), std::string(128, 'a') + std::string(128, '\0') + std::string(128, 'c'));
}

// The lock is waited for through the file set's wait, which may end it; a
// file replaced while the wait went on is opened anew once the lock comes.
TEST(RecordFile, ALockWaitEndsWhenToldAndHoldsTheFileTheNameNames) {
  testing_support::FakeFileSystem fs;
  fs.MakeDirectory("/bbs");
  fs.WriteFile("/bbs/Lorvo.Win", "old!");
  fs.HoldLock("/bbs/Lorvo.Win");
  DosFiles files(fs, "/bbs");
  int waits = 0;
  files.SetLockWait([&](File&, bool exclusive) {
    EXPECT_TRUE(exclusive);
    ++waits;
    return doserr::kLockViolation;
  });
  RecordFile f;
  EXPECT_EQ(f.Open(files, "LORVO.WIN", 4, false, true), doserr::kLockViolation);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(waits, 1);

  // The other node replaces the file and lets the lock go.
  files.SetLockWait([&](File& file, bool exclusive) {
    fs.WriteFile("/bbs/Lorvo.Win", "new!");
    fs.ReleaseLocks();
    return file.TryLock(exclusive) == 0 ? doserr::kNone : doserr::kLockViolation;
  });
  ASSERT_EQ(f.Open(files, "LORVO.WIN", 4, false, true), doserr::kNone);
  EXPECT_EQ(f.Read(1), "new!");
}

/// A test waiter that lets a call sleep in the kernel, as the program's does.
class SleepingWaiter : public testing_support::TestWaiter {
 public:
  using TestWaiter::TestWaiter;
  int WaitInCall(const std::function<int()>& call, uint32_t) override { return call(); }
};

// A node waiting for a lock another holds sleeps in the kernel's own wait and
// has it the moment it is let go: no naps, no tries between (one look before
// the sleep is all the machine's waiting it does).
TEST(RecordFile, ALockIsTakenTheMomentItIsLetGo) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.path() + "/Lorvo.Win", "held");
  ManualClock clock(12 * 3600.0, "11-30-2026");
  SleepingWaiter waiter(clock);
  Machine machine(clock, waiter, dir.path());
  testing_support::LockHolder holder(dir.path() + "/Lorvo.Win");
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.Release();
  });
  const uint64_t idles = machine.idle_count();
  RecordFile f;
  EXPECT_EQ(f.Open(machine.files(), "LORVO.WIN", 4, false, true), doserr::kNone);
  other.join();
  EXPECT_EQ(machine.idle_count() - idles, 1u);
  EXPECT_EQ(f.Read(1), "held");
}

}  // namespace
}  // namespace pc
