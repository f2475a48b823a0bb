#include "sim/scenario/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "sim/file_error.h"

namespace norvo {
namespace {

// Opens `file` for reading if it is a regular file; `name` is what the
// errors call it. Opening does not block (a fifo without a writer would
// wait for one for ever), and anything but a regular file is refused as
// unreadable, a folder in the same words as a fifo.
std::FILE* OpenRegularFile(const std::filesystem::path& path, const std::string& name) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ThrowFileError(ErrorKind::kRead, "cannot open", name, errno);
  struct stat status {};
  const bool statted = fstat(fd, &status) == 0;
  const int statError = errno;
  if (!statted || !S_ISREG(status.st_mode)) {
    close(fd);
    if (!statted) ThrowFileError(ErrorKind::kRead, "cannot read", name, statError);
    throw FileError(Error{ErrorKind::kRead, name, "cannot read " + name + ": not a regular file"});
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    ThrowFileError(ErrorKind::kRead, "cannot open", name, error);
  }
  return file;
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& file)
    : name_(file.filename().string()), file_(OpenRegularFile(file, name_)) {}

InputFile::~InputFile() { std::fclose(file_); }

char* InputFile::NextDataLine(char (&buffer)[kLineBufferSize]) {
  errno = 0;
  return ReadDataLine(file_, buffer, position_, lastPlace_);
}

void InputFile::ThrowOutOfMemory() const {
  throw FileError(
      Error{ErrorKind::kOutOfMemory, name_, name_ + ": out of memory after " + std::to_string(position_.linesSeen) + " lines"});
}

void InputFile::CheckRead() const {
  if (std::ferror(file_)) ThrowFileError(ErrorKind::kRead, "cannot read", name_, errno != 0 ? errno : EIO);
}

}  // namespace norvo
