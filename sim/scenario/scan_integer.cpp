#include "sim/scenario/scan_integer.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace norvo {

IntegerScan ScanCount(const char* line, int& value) {
  IntegerScan scan;
  char* end = nullptr;
  const long number = std::strtol(line, &end, 10);
  if (end == line) {
    while (std::isspace(static_cast<unsigned char>(line[scan.stop]))) ++scan.stop;
    return scan;
  }
  scan.converted = true;
  scan.stop = static_cast<int>(end - line);
  // strtol itself clamps to the long range, which is beyond the int range.
  if (number > INT_MAX) {
    value = INT_MAX;
    scan.clamped = true;
  } else if (number < INT_MIN) {
    value = INT_MIN;
    scan.clamped = true;
  } else {
    value = static_cast<int>(number);
  }
  return scan;
}

}  // namespace norvo
