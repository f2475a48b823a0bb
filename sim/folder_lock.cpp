/*
 * Guards a folder with a non-blocking flock on a descriptor of the folder itself, kept open for as
 * long as the lock is held. When the lock is refused, the folder's device and inode are looked up
 * in the text of /proc/locks to name the holding process. Moving hands the descriptor over, so one
 * object at a time closes it.
 */
#include "sim/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace norvo {

FolderLock::~FolderLock() { Release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    // The source is left at -1, so its destructor cannot close the descriptor now owned here.
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FolderLock::Release() {
  // Closing the one descriptor of the open lets go of its lock.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::optional<Error> FolderLock::Take(const std::filesystem::path& folder, const std::string& shown) {
  Release();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // flock belongs to the open, not to the process, so a second open within this process is refused
  // too.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return std::nullopt;
  }
  // Read before fstat and close, which may overwrite errno.
  const bool taken = errno == EWOULDBLOCK;
  struct stat status {};
  const bool known = fstat(fd, &status) == 0;
  close(fd);
  // Other failures return no error either; held() then stays false.
  if (!taken) return std::nullopt;
  std::string message = shown + " is being written by another run";
  if (known) {
    std::ifstream locks("/proc/locks");
    const std::string text((std::istreambuf_iterator<char>(locks)), std::istreambuf_iterator<char>());
    if (const std::optional<pid_t> holder = FlockHolder(text, status.st_dev, status.st_ino)) {
      message += " (process " + std::to_string(*holder) + ")";
    }
  }
  return Error{ErrorKind::kLocked, shown, std::move(message)};
}

std::optional<pid_t> FlockHolder(const std::string& procLocks, dev_t device, ino_t inode) {
  // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131090 0 EOF", the device's
  // major and minor numbers in hexadecimal; a waiter's line has "->"
  // after the number.
  std::istringstream lines(procLocks);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long long pid = 0;
    // A waiter's "->" lands in `kind`, so its line is skipped here.
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> where)) continue;
    const auto firstColon = where.find(':');
    const auto secondColon = where.find(':', firstColon + 1);
    // Without a first colon the second search restarts at 0, since npos + 1 wraps; this check
    // rejects that case too.
    if (firstColon == std::string::npos || secondColon == std::string::npos) continue;
    unsigned long majorNumber = 0, minorNumber = 0;
    unsigned long long inodeNumber = 0;
    try {
      majorNumber = std::stoul(where.substr(0, firstColon), nullptr, 16);
      minorNumber = std::stoul(where.substr(firstColon + 1, secondColon - firstColon - 1), nullptr, 16);
      // Unlike the device numbers, the inode is decimal: "08:02:131090" gives major 8, minor 2,
      // inode 131090.
      inodeNumber = std::stoull(where.substr(secondColon + 1));
    } catch (const std::exception&) {
      continue;
    }
    if (majorNumber == major(device) && minorNumber == minor(device) && inodeNumber == inode && pid > 0) {
      return static_cast<pid_t>(pid);
    }
  }
  return std::nullopt;
}

}  // namespace norvo
