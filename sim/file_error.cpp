#include "sim/file_error.h"

#include <cstring>

namespace norvo {

std::string FileErrorMessage(const char* action, const std::string& file, int errorNumber) {
  return std::string(action) + " " + file + ": " + std::strerror(errorNumber);
}

void ThrowFileError(const char* action, const std::string& file, int errorNumber) {
  throw FileError(FileErrorMessage(action, file, errorNumber));
}

}  // namespace norvo
