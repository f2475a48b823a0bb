#pragma once

namespace norvo {

// What the "%d" conversion of a count line did.
struct IntegerScan {
  bool converted = false;
  // The number was beyond the int range and was clamped.
  bool clamped = false;
  // Byte offset where reading stopped: after the number, or at its start
  // (past the blanks) when there was none.
  int stop = 0;
};

// The "%d" conversion of a data line, with one difference: a number beyond
// the int range gives INT_MAX or INT_MIN instead of whatever the C
// library's overflow makes of it. Leading white space is skipped; an
// optional sign and decimal digits follow; reading stops at the first
// other character. Leaves `value` as it was when the line holds no number
// there.
IntegerScan ScanCount(const char* line, int& value);

// ScanCount, saying only whether a number was read.
inline bool ScanInteger(const char* line, int& value) { return ScanCount(line, value).converted; }

}  // namespace norvo
