/*
 * Converts between exceptions and Error values: one function wraps a system failure in a
 * FileError, the other recovers an Error from a caught exception.
 */
#include "sim/file_error.h"

#include <new>

namespace norvo {

Error ErrorOf(const std::exception& error) {
  // Tested first: a FileError taken as a plain exception would lose its kind and file.
  if (const auto* fileError = dynamic_cast<const FileError*>(&error)) return fileError->error();
  const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
  return Error{memory ? ErrorKind::kOutOfMemory : ErrorKind::kOther, {}, error.what()};
}

void ThrowFileError(ErrorKind kind, const char* action, const std::string& file, int errorNumber) {
  throw FileError(SystemError(kind, action, file, errorNumber));
}

}  // namespace norvo
