#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "sim/scenario/read_data_line.h"

namespace norvo {

// A text input file read line by line with ReadDataLine. Unlike the lenient
// conversions of its lines, a file that cannot be opened or read is an error:
// the constructor and CheckRead throw FileError naming the file by its name
// alone ("cannot open auv.txt: ..."): a caller that knows the folder adds it.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& file);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next data line, or nullptr at the end of the file.
  char* NextDataLine(char (&buffer)[kLineBufferSize]);

  // Where the line that NextDataLine last returned stands in the file.
  const PiecePlace& LastPlace() const { return lastPlace_; }
  // Lines of the file that hold at least one byte, among those read so far.
  int LinesSeen() const { return position_.linesSeen; }

  // Throws when a read of this file has failed (a directory, an I/O error),
  // which NextDataLine reports as a plain end of file.
  void CheckRead() const;

  // Throws FileError "auv.txt: out of memory after 12345678 lines", the
  // lines being those read so far: for a reader whose lists could not grow.
  // The caller frees what it read first, so that the message can be made.
  [[noreturn]] void ThrowOutOfMemory() const;

 private:
  std::string name_;
  std::FILE* file_;
  ReadPosition position_;
  PiecePlace lastPlace_;
};

}  // namespace norvo
