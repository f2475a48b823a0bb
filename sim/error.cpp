/*
 * Turns the errno value of a failed system call into an Error whose file field and message name
 * the same file.
 */
#include "sim/error.h"

#include <cstring>

namespace norvo {

std::string FileErrorMessage(const char* action, const std::string& file, int errorNumber) {
  return std::string(action) + " " + file + ": " + std::strerror(errorNumber);
}

Error SystemError(ErrorKind kind, const char* action, const std::string& file, int errorNumber) {
  return Error{kind, file, FileErrorMessage(action, file, errorNumber)};
}

}  // namespace norvo
