/*
 * Makes the folder a run writes into, takes the lock on it, and can tell beforehand, from file
 * status and permissions alone, why writing there would fail. TakeOutputFolder goes through
 * CreateFolder first, so the lock is asked for only once the folder is there. OutputFolderProblem
 * changes nothing on disk, so its answer holds for the moment it is asked.
 */
#include "app/common/output_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "app/common/quoted_name.h"
#include "sim/log_file.h"

namespace norvo {

std::optional<Error> CreateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // For a folder that is already there create_directories returns false without an error, so the
  // error code decides and not the return value.
  if (!error) return std::nullopt;
  const std::string shown = QuotedName(folder.string());
  return Error{ErrorKind::kWrite, shown, "cannot create folder " + shown + ": " + error.message()};
}

std::optional<Error> TakeOutputFolder(const std::filesystem::path& out, FolderLock& lock) {
  if (std::optional<Error> refused = CreateFolder(out)) return refused;
  return lock.Take(out, QuotedName(out.string()));
}

std::optional<Error> OutputFolderProblem(const std::filesystem::path& folder) {
  const std::string shown = QuotedName(folder.string());
  const auto problem = [](const char* action, const std::string& file, int errorNumber) {
    return SystemError(ErrorKind::kWrite, action, file, errorNumber);
  };
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) {
    // Missing, or under a file: made at the start, so the nearest thing
    // above it that is there must be a folder that takes it.
    const auto missing = [] { return errno == ENOENT || errno == ENOTDIR; };
    // Any other reason, such as EACCES on the way, does not show that the folder is missing, so it
    // is reported as it is.
    if (!missing()) return problem("cannot write into folder", shown, errno);
    std::filesystem::path above = folder.parent_path();
    // Climbs to the nearest parent that exists: for a/b/c with only a there, it tries a/b, then a.
    // A relative path can run out to empty, and a root is its own parent, which ends the climb.
    while (!above.empty() && stat(above.c_str(), &status) != 0) {
      if (!missing()) return problem("cannot create folder", shown, errno);
      if (above == above.parent_path()) break;
      above = above.parent_path();
    }
    if (above.empty()) {
      above = ".";
      if (stat(above.c_str(), &status) != 0) return problem("cannot create folder", shown, errno);
    }
    // For notes.txt/run, where notes.txt is a file, the climb stops at notes.txt, since stat
    // succeeds on it.
    if (!S_ISDIR(status.st_mode)) return problem("cannot create folder", shown, ENOTDIR);
    // Adding an entry to a folder takes both write and search permission.
    if (access(above.c_str(), W_OK | X_OK) != 0) return problem("cannot create folder", shown, errno);
    return std::nullopt;
  }
  if (!S_ISDIR(status.st_mode)) return problem("cannot create folder", shown, ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0) return problem("cannot write into folder", shown, errno);
  // The log is truncated in place, not replaced: its own permission counts.
  const std::filesystem::path log = folder / kLogFileName;
  // A log that is not there yet needs no permission of its own: the folder's, tested above, is
  // what counts.
  if (stat(log.c_str(), &status) != 0) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return problem("cannot create", kLogFileName, EISDIR);
  if (access(log.c_str(), W_OK) != 0) return problem("cannot create", kLogFileName, errno);
  return std::nullopt;
}

}  // namespace norvo
