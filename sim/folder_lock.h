#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "sim/error.h"

namespace norvo {

// An advisory lock (flock) on a folder that a run writes into, held for as
// long as the object lives, so that two runs never write one folder at
// once: the second is refused before it writes anything. Nothing is
// written into the folder for it. A folder that cannot be opened or locked
// at all (no read permission, a file system without locks) is not locked,
// and what writes into it reports its own errors.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes `folder`'s lock without waiting, letting go of any held before.
  // When another open of the folder holds it (another process, or another
  // run of this one): kLocked, the file SHOWN, and "SHOWN is being written
  // by another run (process 1234)", the process as /proc/locks gives it,
  // without the parenthesis where it does not.
  std::optional<Error> Take(const std::filesystem::path& folder, const std::string& shown);
  // Lets go of the lock, if held.
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The process that holds a flock() on the file of device `device` and
// inode `inode`, from the lines of /proc/locks; none when no line says so.
std::optional<pid_t> FlockHolder(const std::string& procLocks, dev_t device, ino_t inode);

}  // namespace norvo
