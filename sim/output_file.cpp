#include "sim/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "sim/error.h"

namespace norvo {
namespace {

// The file opened, or null with errno set, or with `notRegular` set.
std::FILE* Create(const std::filesystem::path& path, bool& notRegular) {
  notRegular = false;
  struct stat status {};
  // A folder is refused in the same words as a fifo or a device.
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    notRegular = true;
    return nullptr;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A folder made between the stat and the open.
    if (errno == EISDIR) notRegular = true;
    return nullptr;
  }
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

// The file a chain of symbolic links at `path` ends at (which may not
// exist yet), or `path` itself when it is no link. ELOOP after as many
// links as the system follows.
std::filesystem::path Resolved(std::filesystem::path path, int& error) {
  error = 0;
  constexpr int kMaxLinks = 40;
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code notALink;
    const std::filesystem::path next = std::filesystem::read_symlink(path, notALink);
    if (notALink) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = ELOOP;
  return path;
}

// Temporary names differ between the threads and processes that publish
// into one folder at once. A dot first keeps them out of a plain `ls`.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned long> counter{0};
  std::string name(1, '.');
  name += target.filename().string();
  name += '.';
  name += std::to_string(getpid());
  name += '-';
  name += std::to_string(counter.fetch_add(1));
  name += ".part";
  return target.parent_path() / name;
}

Error NotRegular(const char* action, const std::string& name) {
  return Error{ErrorKind::kWrite, name, std::string(action) + " " + name + ": not a regular file"};
}

}  // namespace

std::FILE* CreateOutputFile(const std::filesystem::path& file, Error& error) {
  bool notRegular = false;
  std::FILE* created = Create(file, notRegular);
  if (created == nullptr) {
    const std::string name = file.filename().string();
    error = notRegular ? NotRegular("cannot create", name) : SystemError(ErrorKind::kWrite, "cannot create", name, errno);
  }
  return created;
}

PublishedFile::PublishedFile(const std::filesystem::path& target, const char* openAction)
    : name_(target.filename().string()) {
  int linkError = 0;
  target_ = Resolved(target, linkError);
  if (linkError != 0) {
    error_ = SystemError(ErrorKind::kWrite, openAction, name_, linkError);
    return;
  }
  struct stat status {};
  const bool exists = stat(target_.c_str(), &status) == 0;
  // A folder, a fifo or a device of that name.
  if (exists && !S_ISREG(status.st_mode)) {
    error_ = NotRegular(openAction, name_);
    return;
  }
  // A file that could not be opened for writing is not replaced either.
  if (exists && access(target_.c_str(), W_OK) != 0) {
    error_ = SystemError(ErrorKind::kWrite, openAction, name_, errno);
    return;
  }
  int fd = -1;
  do {
    temporary_ = TemporaryBeside(target_);
    fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) {
    error_ = SystemError(ErrorKind::kWrite, openAction, name_, errno);
    return;
  }
  temporaryExists_ = true;
  // The old file's permissions; a failure leaves the default ones.
  if (exists) fchmod(fd, status.st_mode & 07777);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    close(fd);
    Fail(openAction, error);
  }
}

PublishedFile::~PublishedFile() { Abandon(); }

void PublishedFile::Write(std::string_view text) {
  if (stream_ == nullptr || error_ || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Fail("cannot write", errno);
}

std::optional<Error> PublishedFile::Close() {
  if (stream_ == nullptr || error_) return error_;
  const bool flushed = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(stream_) == 0;
  const int closeError = errno;
  stream_ = nullptr;
  if (!flushed || !closed) Fail("cannot write", flushed ? closeError : flushError);
  return error_;
}

std::optional<Error> PublishedFile::Rename() {
  if (error_ || !temporaryExists_) return error_;
  if (stream_ != nullptr) {
    Fail("cannot write", EBADF);
    return error_;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail("cannot write", errno);
    return error_;
  }
  temporaryExists_ = false;
  return std::nullopt;
}

std::optional<Error> PublishedFile::Commit() {
  if (Close()) return error_;
  return Rename();
}

void PublishedFile::Abandon() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (temporaryExists_) unlink(temporary_.c_str());
  temporaryExists_ = false;
}

void PublishedFile::Fail(const char* action, int errorNumber) {
  if (!error_) error_ = SystemError(ErrorKind::kWrite, action, name_, errorNumber);
  Abandon();
}

std::optional<Error> WriteWholeFile(const std::filesystem::path& file, std::string_view text) {
  PublishedFile published(file);
  published.Write(text);
  return published.Commit();
}

std::vector<Error> WriteWholeFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files) {
  std::vector<Error> errors;
  std::vector<std::unique_ptr<PublishedFile>> parts;
  std::string firstFailed;
  for (const auto& [file, text] : files) {
    parts.push_back(std::make_unique<PublishedFile>(file));
    parts.back()->Write(text);
    parts.back()->Close();
    if (parts.back()->error() && firstFailed.empty()) firstFailed = parts.back()->name();
  }
  if (!firstFailed.empty()) {
    // Each part's destructor drops its temporary file.
    for (const auto& part : parts) {
      errors.push_back(part->error() ? *part->error()
                                     : Error{ErrorKind::kWrite, part->name(),
                                             "cannot write " + part->name() + ": " + firstFailed + " could not be written"});
    }
    return errors;
  }
  for (const auto& part : parts) {
    if (const auto error = part->Rename()) errors.push_back(*error);
  }
  return errors;
}

}  // namespace norvo
