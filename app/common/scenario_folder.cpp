/*
 * Turns a scenario folder's name into a path to open, a text to show and a normal form, and tells
 * why a folder cannot be entered. An empty name stands for the current directory in the first
 * three; CannotEnter gives the name to stat as it is, which fails on an empty one.
 */
#include "app/common/scenario_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/common/quoted_name.h"
#include "sim/error.h"

namespace norvo {

std::filesystem::path ScenarioFolder(const std::string& dir) {
  return dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
}

std::string ShownFolder(const std::string& dir) { return dir.empty() ? std::string(".") : QuotedName(dir); }

std::filesystem::path NormalFolder(const std::filesystem::path& folder) {
  const std::filesystem::path given = ScenarioFolder(folder.string());
  std::error_code error;
  std::filesystem::path normal = std::filesystem::absolute(given, error);
  normal = (error ? given : normal).lexically_normal();
  // lexically_normal keeps a trailing slash, so "/runs/a/" has an empty file name and its parent
  // "/runs/a" is taken. The root has nothing to drop and stays "/".
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::optional<Error> CannotEnter(const std::string& dir) {
  struct stat status {};
  const std::string shown = QuotedName(dir);
  if (stat(dir.c_str(), &status) != 0) return SystemError(ErrorKind::kRead, "cannot enter folder", shown, errno);
  if (!S_ISDIR(status.st_mode)) return SystemError(ErrorKind::kRead, "cannot enter folder", shown, ENOTDIR);
  // Entering a folder takes search permission only; whether its entries can be listed is not
  // asked.
  if (access(dir.c_str(), X_OK) != 0) return SystemError(ErrorKind::kRead, "cannot enter folder", shown, errno);
  return std::nullopt;
}

}  // namespace norvo
