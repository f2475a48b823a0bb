#include "sim/scenario/read_data_line.h"

namespace norvo {
namespace {

// One standard line read with a limit of kLineBufferSize, as a text-mode
// stream would deliver it. Returns false when nothing was read. With a
// place, also records what the piece holds; the bytes read are the same.
// The file is read by one thread only, so the character reads take no lock.
bool ReadPiece(std::FILE* file, char (&buffer)[kLineBufferSize], PiecePlace* place) {
  int length = 0;
  bool loneCr = false;
  bool endsLine = false;
  while (length < kLineBufferSize - 1) {
    int c = getc_unlocked(file);
    if (c == EOF) {
      endsLine = true;
      break;
    }
    if (c == '\r') {
      const int next = getc_unlocked(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file);
        loneCr = true;
      }
    }
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') {
      endsLine = true;
      break;
    }
  }
  buffer[length] = '\0';
  if (place != nullptr) {
    if (!endsLine) {
      // A full piece right before the end of the file still ends its line.
      const int next = getc_unlocked(file);
      if (next == EOF) {
        endsLine = true;
      } else {
        std::ungetc(next, file);
      }
    }
    place->length = length;
    place->loneCr = loneCr;
    place->endsLine = endsLine;
  }
  return length > 0;
}

}  // namespace

char* ReadDataLine(std::FILE* file, char (&buffer)[kLineBufferSize]) {
  while (ReadPiece(file, buffer, nullptr)) {
    if (buffer[0] != '%') return buffer;
  }
  return nullptr;
}

char* ReadDataLine(std::FILE* file, char (&buffer)[kLineBufferSize], ReadPosition& position, PiecePlace& place) {
  while (ReadPiece(file, buffer, &place)) {
    place.line = position.line;
    place.column = position.column;
    if (position.column == 0) ++position.linesSeen;
    if (place.endsLine) {
      ++position.line;
      position.column = 0;
    } else {
      position.column += place.length;
    }
    if (buffer[0] != '%') return buffer;
  }
  return nullptr;
}

}  // namespace norvo
