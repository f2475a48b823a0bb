#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "sim/error.h"

namespace norvo {

// An input or output file that cannot be opened, read or written, thrown
// with its Error; what() is the Error's message, which names the file and
// the system's reason, for example
// "cannot open auv.txt: No such file or directory".
class FileError : public std::runtime_error {
 public:
  explicit FileError(Error error) : std::runtime_error(error.message), error_(std::move(error)) {}

  const Error& error() const { return error_; }

 private:
  Error error_;
};

// The Error that `error` stands for, with its what() as the message: a
// FileError's own, kOutOfMemory for a std::bad_alloc, else kOther with no
// file.
Error ErrorOf(const std::exception& error);

// Throws a FileError of `kind`: "<action> <file>: <strerror(errorNumber)>".
[[noreturn]] void ThrowFileError(ErrorKind kind, const char* action, const std::string& file, int errorNumber);

}  // namespace norvo
