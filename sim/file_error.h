#pragma once

#include <stdexcept>
#include <string>

namespace norvo {

// An input or output file that cannot be opened, read or written. The
// message names the file and the system's reason, for example
// "cannot open auv.txt: No such file or directory".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws a FileError "<action> <file>: <strerror(errorNumber)>".
[[noreturn]] void ThrowFileError(const char* action, const std::string& file, int errorNumber);

// The message of such an error, for callers that report instead of throwing.
std::string FileErrorMessage(const char* action, const std::string& file, int errorNumber);

}  // namespace norvo
