/*
 * Reads a leading decimal integer with strtol and clamps it to int.
 */
#include "sim/scan_integer.h"

#include <climits>
#include <cstdlib>

namespace norvo {

bool ScanInteger(const char* line, int& value) {
  char* end = nullptr;
  const long number = std::strtol(line, &end, 10);
  if (end == line) return false;
  // strtol saturates at the limits of long, so even longer numbers clamp correctly.
  if (number > INT_MAX) {
    value = INT_MAX;
  } else if (number < INT_MIN) {
    value = INT_MIN;
  } else {
    value = static_cast<int>(number);
  }
  return true;
}

}  // namespace norvo
