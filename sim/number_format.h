#pragma once

#include <string>

namespace norvo {

// Longest text either function writes, with room to spare: a real in
// general notation with six significant figures is at most 13 characters
// ("-1.23457e-308"), an int at most 11.
inline constexpr int kMaxNumberChars = 24;

// Writes `value` as the log writes a real, at `out`, which must have
// kMaxNumberChars of room. Returns the end.
//
// The value is rounded to six significant figures. When the decimal exponent
// X of the rounded value (the power of ten of its leading figure) is in
// [-4, 6), it is written in plain decimal notation; otherwise as one figure,
// the point, the remaining figures, 'e', a sign and the exponent in at least
// two figures. Trailing zeros of the fraction are dropped, and so is a point
// left with nothing behind it. A value whose sign bit is set has a leading
// '-' (-0.0 is "-0"), any other no sign; the point is '.', with no grouping
// and no fill. Infinities are "inf" and "-inf", a NaN "nan" (or "-nan").
// Examples: 0.1 is "0.1", 2.0 "2", -2.5 "-2.5", 1e6 "1e+06", 1e-5 "1e-05",
// 999999.5 "1e+06".
char* FormatReal(char* out, double value);

// FormatReal's text as a string, for messages and the window.
std::string RealText(double value);

// Writes a decimal integer at `out` (kMaxNumberChars of room). Returns the end.
char* FormatInteger(char* out, long long value);

}  // namespace norvo
