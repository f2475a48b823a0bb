/*
 * Owns a C stream for line reading, with errno carrying a read failure's reason from NextDataLine
 * to CheckRead.
 */
#include "sim/input_file.h"

#include <cerrno>

#include "sim/file_error.h"

namespace norvo {

InputFile::InputFile(std::string name) : name_(std::move(name)), file_(std::fopen(name_.c_str(), "rb")) {
  if (file_ == nullptr) ThrowFileError("cannot open", name_, errno);
}

InputFile::~InputFile() { std::fclose(file_); }

char* InputFile::NextDataLine(char (&buffer)[kLineBufferSize]) {
  // Cleared so that CheckRead does not report an older, unrelated errno.
  errno = 0;
  return ReadDataLine(file_, buffer);
}

void InputFile::CheckRead() const {
  if (std::ferror(file_)) ThrowFileError("cannot read", name_, errno != 0 ? errno : EIO);
}

}  // namespace norvo
