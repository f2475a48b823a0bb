#pragma once

#include <cstdio>
#include <string>

#include "sim/read_data_line.h"

namespace norvo {

// A text input file read line by line with ReadDataLine. Unlike the lenient
// conversions of its lines, a file that cannot be opened or read is an error:
// the constructor and CheckRead throw FileError naming the file.
class InputFile {
 public:
  explicit InputFile(std::string name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next data line, or nullptr at the end of the file.
  char* NextDataLine(char (&buffer)[kLineBufferSize]);

  // Throws when a read of this file has failed (a directory, an I/O error),
  // which NextDataLine reports as a plain end of file.
  void CheckRead() const;

 private:
  std::string name_;
  std::FILE* file_;
};

}  // namespace norvo
