#include "sim/folder_lock.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/test_support.h"

namespace norvo {
namespace {

// The holder of a flock on device fd:01 (major 253, minor 1), inode 131090,
// read from lines of /proc/locks: only a FLOCK line that holds the lock on
// that very file names a process.
TEST(FlockHolder, IsTheProcessOfTheFlockLineOnThatFile) {
  const struct {
    const char* name;
    std::string locks;
    std::optional<pid_t> holder;
  } cases[] = {
      {"the holder", "1: FLOCK  ADVISORY  WRITE 1234 fd:01:131090 0 EOF\n", 1234},
      {"among other files' locks",
       "1: POSIX  ADVISORY  WRITE 77 fd:01:131090 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 55 fd:01:131091 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 66 fd:02:131090 0 EOF\n"
       "4: FLOCK  ADVISORY  WRITE 88 0d:01:131090 0 EOF\n"
       "5: FLOCK  ADVISORY  WRITE 4321 fd:01:131090 0 EOF\n",
       4321},
      {"a waiter is no holder", "1: -> FLOCK  ADVISORY  WRITE 99 fd:01:131090 0 EOF\n", std::nullopt},
      {"a lock of another kind", "1: POSIX  ADVISORY  WRITE 1234 fd:01:131090 0 EOF\n", std::nullopt},
      {"a line cut short or garbled",
       "1: FLOCK  ADVISORY  WRITE 1234\n1: FLOCK  ADVISORY  WRITE 1234 fd01131090 0 EOF\n"
       "1: FLOCK  ADVISORY  WRITE 1234 zz:01:131090 0 EOF\n",
       std::nullopt},
      {"no process", "1: FLOCK  ADVISORY  WRITE 0 fd:01:131090 0 EOF\n", std::nullopt},
      {"no locks", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FlockHolder(c.locks, makedev(253, 1), 131090), c.holder);
  }
}

// A folder held by another open (here another run of this process) is
// refused with a kind of its own, naming the folder as the caller shows
// it, until the holder lets go; a folder that cannot be opened is not
// locked and not refused.
TEST(FolderLock, HeldFolderIsRefusedAsLockedUntilReleased) {
  const testing::ScratchDir dir;
  FolderLock first;
  ASSERT_EQ(first.Take(dir.path(), "out"), std::nullopt);
  EXPECT_TRUE(first.held());
  FolderLock second;
  EXPECT_EQ(second.Take(dir.path(), "'my out'"),
            (Error{ErrorKind::kLocked, "'my out'",
                   "'my out' is being written by another run (process " + std::to_string(getpid()) + ")"}));
  EXPECT_FALSE(second.held());
  first.Release();
  EXPECT_EQ(second.Take(dir.path(), "out"), std::nullopt);
  EXPECT_TRUE(second.held());
  FolderLock missing;
  EXPECT_EQ(missing.Take(dir / "missing", "missing"), std::nullopt);
  EXPECT_FALSE(missing.held());
}

}  // namespace
}  // namespace norvo
