#include "sim/file_error.h"

namespace norvo {

void ThrowFileError(ErrorKind kind, const char* action, const std::string& file, int errorNumber) {
  throw FileError(SystemError(kind, action, file, errorNumber));
}

}  // namespace norvo
