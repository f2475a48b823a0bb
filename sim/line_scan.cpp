#include "sim/line_scan.h"

#include <cctype>
#include <cstdio>

namespace norvo {

RealsScan ScanReals(const char* line, int count, double* values) {
  RealsScan scan;
  int at = 0;
  for (; scan.converted < count; ++scan.converted) {
    // One conversion at a time, by the C library itself, so that every
    // number form and every failure is what the combined conversion gives.
    int consumed = 0;
    if (std::sscanf(line + at, "%lf%n", &values[scan.converted], &consumed) != 1) break;
    int begin = at;
    while (std::isspace(static_cast<unsigned char>(line[begin]))) ++begin;
    scan.spans[scan.converted] = {begin, at + consumed};
    at += consumed;
  }
  if (scan.converted < count) {
    while (std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  }
  scan.stop = at;
  return scan;
}

}  // namespace norvo
