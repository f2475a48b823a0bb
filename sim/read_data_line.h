#pragma once

#include <cstdio>

namespace norvo {

// Size of the caller's line buffer: a line is read in pieces of at most
// kLineBufferSize - 1 characters, plus the terminating zero.
inline constexpr int kLineBufferSize = 256;

// Reads the next data line of `file` into `buffer`: comment lines (first
// character '%') are skipped. The newline, if the piece holds one, stays in
// the buffer. A CR LF pair counts as one line end and reaches the buffer as a
// single '\n', so both line-end styles give the same pieces; a lone CR is an
// ordinary character. A line longer than 254 characters comes back in pieces
// of 255, each piece taken as a line of its own.
// Returns `buffer`, or nullptr when the file ends (or a read fails) before a
// data line is found; std::ferror tells the two apart.
char* ReadDataLine(std::FILE* file, char (&buffer)[kLineBufferSize]);

}  // namespace norvo
