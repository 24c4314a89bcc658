// The in-memory file system's own checks, which the door's tests lean on:
// a file made beside another opened any way but afresh fails the test.

#include "fake_file_system.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeFileSystem;

TEST(FakeFileSystem, AFileBesideAnotherMadeAnyWayButAfreshFailsTheTest) {
  FakeFileSystem fs;
  fs.MakeDirectory("/bbs");
  const std::string beside = "/bbs/DOOR.SYS.lvtmp42.0123456789abcdef";
  for (int flags : {O_WRONLY | O_CREAT, O_WRONLY | O_CREAT | O_EXCL, O_WRONLY | O_CREAT | O_NOFOLLOW,
                    O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW}) {
    SCOPED_TRACE(flags);
    EXPECT_NONFATAL_FAILURE(static_cast<void>(fs.Open(beside, flags, 0600)),
                            "opened without O_CREAT | O_EXCL | O_NOFOLLOW");
    static_cast<void>(fs.Remove(beside));
  }
  EXPECT_TRUE(fs.Open(beside, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600).file);
  EXPECT_TRUE(fs.Open("/bbs/PLAYER.DAT", O_RDWR | O_CREAT, 0644).file);  // no file beside another
}

}  // namespace
