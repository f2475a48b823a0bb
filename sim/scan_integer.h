#pragma once

namespace norvo {

// The "%d" conversion of a data line, with one difference: a number beyond
// the int range gives INT_MAX or INT_MIN instead of whatever the C
// library's overflow makes of it. Leading white space is skipped; an
// optional sign and decimal digits follow; reading stops at the first
// other character. Returns false, leaving `value` as it was, when the
// line holds no number there.
bool ScanInteger(const char* line, int& value);

}  // namespace norvo
