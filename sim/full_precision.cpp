/*
 * Formats doubles as round-trip text in a stack buffer, so appending needs no temporary string.
 */
#include "sim/full_precision.h"

#include <charconv>
#include <system_error>

namespace norvo {

void AppendFullPrecision(std::string& out, double value) {
  // The longest shortest-round-trip double is 24 characters
  // ("-2.2250738585072014e-308").
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null; result.ptr marks the end of the text.
  out.append(text, result.ptr);
}

std::string FullPrecision(double value) {
  std::string text;
  AppendFullPrecision(text, value);
  return text;
}

}  // namespace norvo
