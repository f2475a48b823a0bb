#pragma once

#include <cstdio>

namespace norvo {

// Size of the caller's line buffer: a line is read in pieces of at most
// kLineBufferSize - 1 characters, plus the terminating zero.
inline constexpr int kLineBufferSize = 256;

// Where a piece that ReadDataLine returned came from, for a report on the
// reading; the reading itself never looks at it.
struct PiecePlace {
  // Line of the file, from 1, as an editor numbers them: LF and CR LF end a
  // line, a CR alone does not.
  int line = 0;
  // Characters of that line before the piece: 0 for its first piece.
  int column = 0;
  // Bytes in the buffer, NUL bytes and the newline included.
  int length = 0;
  // The piece holds the end of its line (a newline, or the end of the file).
  bool endsLine = true;
  // The piece holds a CR that is not followed by LF.
  bool loneCr = false;
};

// Running position of a file's reads: the place of the next piece.
struct ReadPosition {
  int line = 1;
  int column = 0;
  // Lines that hold at least one byte so far.
  int linesSeen = 0;
};

// Reads the next data line of `file` into `buffer`: comment lines (first
// character '%') are skipped. The newline, if the piece holds one, stays in
// the buffer. A CR LF pair counts as one line end and reaches the buffer as a
// single '\n', so both line-end styles give the same pieces; a lone CR is an
// ordinary character. A line longer than 254 characters comes back in pieces
// of 255, each piece taken as a line of its own.
// Returns `buffer`, or nullptr when the file ends (or a read fails) before a
// data line is found; std::ferror tells the two apart.
char* ReadDataLine(std::FILE* file, char (&buffer)[kLineBufferSize]);

// The same read, which also keeps `position` up to date and says where the
// returned piece stands in the file. The buffer gets the same bytes.
char* ReadDataLine(std::FILE* file, char (&buffer)[kLineBufferSize], ReadPosition& position, PiecePlace& place);

}  // namespace norvo
