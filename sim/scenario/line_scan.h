#pragma once

#include <array>

namespace norvo {

// Byte offsets [begin, end) of one number within a line.
struct TextSpan {
  int begin = 0;
  int end = 0;
};

// What the "%lf" conversions of a line did.
struct RealsScan {
  // Numbers converted, from 0 to the count asked for.
  int converted = 0;
  // Where each converted number stands in the line.
  std::array<TextSpan, 4> spans{};
  // Where the scan stopped: right after the last converted number when all
  // were converted, else where the next number should have begun (past
  // the blanks).
  int stop = 0;
};

// Converts up to `count` (at most 4) reals from `line` exactly as sscanf with
// `count` "%lf" conversions in a row does: each one skips white space and
// reads one number in any form the conversion accepts; the first that fails
// ends the scan and leaves the remaining values as they were.
RealsScan ScanReals(const char* line, int count, double* values);

}  // namespace norvo
