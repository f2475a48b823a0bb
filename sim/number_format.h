#pragma once

#include <string>

namespace norvo {

// Longest text either function writes, with room to spare: a real in
// general notation with six significant figures is at most 13 characters
// ("-1.23457e-308"), an int at most 11.
inline constexpr int kMaxNumberChars = 24;

// Writes `value` as an output stream with default formatting does (the
// printf conversion "%g": six significant figures, exponent notation below
// 1e-4 and from 1e6 on, trailing zeros dropped; "inf", "-inf", "nan") at
// `out`, which must have kMaxNumberChars of room. Returns the end.
char* FormatReal(char* out, double value);

// FormatReal's text as a string, for messages and the window.
std::string RealText(double value);

// Writes a decimal integer at `out` (kMaxNumberChars of room). Returns the end.
char* FormatInteger(char* out, long long value);

}  // namespace norvo
