#include "sim/scenario/line_scan.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <system_error>

namespace norvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of a plain decimal number at `text` (an optional sign, digits with
// an optional point, at least one digit, an optional exponent with at least
// one digit), when one stands there and is followed by white space or the
// end of the string; null otherwise. "%lf" reads such a number whole and
// rounds it correctly. Any other form (inf, nan, hexadecimal, an exponent
// without digits, a number running into other characters) is left to
// sscanf, whose reading of it is its own.
const char* PlainNumberEnd(const char* text) {
  const char* at = text;
  if (*at == '+' || *at == '-') ++at;
  bool digits = false;
  while (IsDigit(*at)) {
    ++at;
    digits = true;
  }
  if (*at == '.') {
    ++at;
    while (IsDigit(*at)) {
      ++at;
      digits = true;
    }
  }
  if (!digits) return nullptr;
  if (*at == 'e' || *at == 'E') {
    ++at;
    if (*at == '+' || *at == '-') ++at;
    if (!IsDigit(*at)) return nullptr;
    while (IsDigit(*at)) ++at;
  }
  if (*at != '\0' && !std::isspace(static_cast<unsigned char>(*at))) return nullptr;
  return at;
}

// Whether the C library reads numbers with a decimal point, as the "C"
// locale does (a program that takes the user's locale may read commas).
bool PointIsDecimal() {
  const char* point = std::localeconv()->decimal_point;
  return point != nullptr && point[0] == '.' && point[1] == '\0';
}

// One "%lf%n" conversion at `text`: true with the value and the characters
// consumed, white space before the number included. A plain number goes
// to std::from_chars, which rounds correctly as the C library does, and so
// gives the same double; out of range it is left to sscanf, as is every
// other form.
bool ScanOne(const char* text, double& value, int& consumed, bool pointIsDecimal) {
  const char* start = text;
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  const char* end = pointIsDecimal ? PlainNumberEnd(start) : nullptr;
  if (end != nullptr) {
    // from_chars takes no plus sign; the number after it is the same.
    const char* digits = *start == '+' ? start + 1 : start;
    double converted = 0.0;
    const std::from_chars_result result = std::from_chars(digits, end, converted);
    if (result.ec == std::errc{} && result.ptr == end) {
      value = converted;
      consumed = static_cast<int>(end - text);
      return true;
    }
  }
  return std::sscanf(text, "%lf%n", &value, &consumed) == 1;
}

}  // namespace

RealsScan ScanReals(const char* line, int count, double* values) {
  RealsScan scan;
  int at = 0;
  const bool pointIsDecimal = PointIsDecimal();
  for (; scan.converted < count; ++scan.converted) {
    // One conversion at a time, by the C library itself, so that every
    // number form and every failure is what the combined conversion gives.
    int consumed = 0;
    if (!ScanOne(line + at, values[scan.converted], consumed, pointIsDecimal)) break;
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
