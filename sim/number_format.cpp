#include "sim/number_format.h"

#include <charconv>

namespace norvo {

// std::to_chars in general notation with precision 6 rounds and chooses the
// notation by exactly the rules of the header, correctly rounded and with no
// locale, and costs a fraction of a formatted stream write.
char* FormatReal(char* out, double value) {
  return std::to_chars(out, out + kMaxNumberChars, value, std::chars_format::general, 6).ptr;
}

char* FormatInteger(char* out, long long value) { return std::to_chars(out, out + kMaxNumberChars, value).ptr; }

std::string RealText(double value) {
  char text[kMaxNumberChars];
  return std::string(text, FormatReal(text, value));
}

}  // namespace norvo
