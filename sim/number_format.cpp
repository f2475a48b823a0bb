#include "sim/number_format.h"

#include <charconv>

namespace norvo {

// std::to_chars with a format and a precision is specified to give the
// bytes of printf with the matching conversion: general with precision 6 is
// "%g", the stream's default, at a fraction of the stream's cost.
char* FormatReal(char* out, double value) {
  return std::to_chars(out, out + kMaxNumberChars, value, std::chars_format::general, 6).ptr;
}

char* FormatInteger(char* out, long long value) { return std::to_chars(out, out + kMaxNumberChars, value).ptr; }

std::string RealText(double value) {
  char text[kMaxNumberChars];
  return std::string(text, FormatReal(text, value));
}

}  // namespace norvo
