#include "sim/read_data_line.h"

namespace norvo {
namespace {

// One standard line read with a limit of kLineBufferSize, as a text-mode
// stream would deliver it. Returns false when nothing was read.
bool ReadPiece(std::FILE* file, char (&buffer)[kLineBufferSize]) {
  int length = 0;
  while (length < kLineBufferSize - 1) {
    int c = std::getc(file);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::getc(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file);
      }
    }
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length > 0;
}

}  // namespace

char* ReadDataLine(std::FILE* file, char (&buffer)[kLineBufferSize]) {
  while (ReadPiece(file, buffer)) {
    if (buffer[0] != '%') return buffer;
  }
  return nullptr;
}

}  // namespace norvo
