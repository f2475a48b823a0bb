#pragma once

#include <string>

namespace norvo {

// What went wrong, for a caller that acts on it rather than only telling
// it (Python's exception type, the window's box, a run's table).
enum class ErrorKind {
  kRead,         // an input file could not be opened or read
  kWrite,        // an output file could not be created, written or published
  kOutOfMemory,  // memory ran out (reading a file, a step)
  kLocked,       // a folder is being written by another run (FolderLock)
  kOther,        // anything else that ended the work (an error a step threw)
};

// A failure as it crosses from one layer to another: its kind, the file it
// names (as the message names it; empty for none) and the whole message
// the user reads, "cannot open auv.txt: No such file or directory".
struct Error {
  ErrorKind kind = ErrorKind::kOther;
  std::string file;
  std::string message;
};

// Spelled out: the bag module includes this header as C++17.
inline bool operator==(const Error& a, const Error& b) {
  return a.kind == b.kind && a.file == b.file && a.message == b.message;
}

// "<action> <file>: <strerror(errorNumber)>", the message of a failed
// system call on `file`.
std::string FileErrorMessage(const char* action, const std::string& file, int errorNumber);

// The Error of such a failure.
Error SystemError(ErrorKind kind, const char* action, const std::string& file, int errorNumber);

}  // namespace norvo
