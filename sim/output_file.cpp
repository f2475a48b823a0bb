#include "sim/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sim/file_error.h"

namespace norvo {
namespace {

// The file opened, or null with errno set, or with `notRegular` set.
std::FILE* Create(const std::filesystem::path& path, bool& notRegular) {
  notRegular = false;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) {
      errno = EISDIR;
    } else {
      notRegular = true;
    }
    return nullptr;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // Replaced between the stat and the open.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    notRegular = true;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

}  // namespace

std::FILE* CreateOutputFile(const std::filesystem::path& file, std::string& error) {
  bool notRegular = false;
  std::FILE* created = Create(file, notRegular);
  if (created == nullptr) {
    const std::string name = file.filename().string();
    error = notRegular ? "cannot create " + name + ": not a regular file"
                       : FileErrorMessage("cannot create", name, errno);
  }
  return created;
}

std::optional<std::string> WriteWholeFile(const std::filesystem::path& file, const std::string& text) {
  std::string error;
  std::FILE* stream = CreateOutputFile(file, error);
  if (stream == nullptr) return error;
  const std::string name = file.filename().string();
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  const int writeError = errno;
  if (std::fclose(stream) != 0 || !written) return FileErrorMessage("cannot write", name, written ? errno : writeError);
  return std::nullopt;
}

}  // namespace norvo
