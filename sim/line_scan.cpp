#include "sim/line_scan.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace norvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of a plain decimal number at `text` (an optional sign, digits with
// an optional point, at least one digit, an optional exponent with at least
// one digit), when one stands there and is followed by white space or the
// end of the string; null otherwise. Such a number is read by "%lf" and by
// strtod alike: the same characters, handed to the same conversion. Any
// other form (inf, nan, hexadecimal, an exponent without digits, a number
// running into other characters) is left to sscanf, whose reading of it
// strtod does not always share.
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

// One "%lf%n" conversion at `text`: true with the value and the characters
// consumed, white space before the number included.
bool ScanOne(const char* text, double& value, int& consumed) {
  const char* start = text;
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  if (const char* end = PlainNumberEnd(start)) {
    const int savedErrno = errno;
    errno = 0;
    char* stop = nullptr;
    const double converted = std::strtod(start, &stop);
    // Out of range, sscanf's handling is its own.
    const bool plain = stop == end && errno == 0;
    errno = savedErrno;
    if (plain) {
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
  for (; scan.converted < count; ++scan.converted) {
    // One conversion at a time, by the C library itself, so that every
    // number form and every failure is what the combined conversion gives.
    int consumed = 0;
    if (!ScanOne(line + at, values[scan.converted], consumed)) break;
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
