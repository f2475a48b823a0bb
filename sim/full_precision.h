#pragma once

#include <string>

namespace norvo {

// Appends `value` to `out` as the shortest text that reads back as the same
// double (std::to_chars without a precision): "0.1", "1e+22", "-2.5e-07",
// "inf", "-inf", "nan". What the data set files use, where the log rounds
// to six figures.
void AppendFullPrecision(std::string& out, double value);

std::string FullPrecision(double value);

}  // namespace norvo
