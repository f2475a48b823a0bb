#pragma once

#include <string>

namespace norvo {

// "norvo-simu: <message>": how batch mode reports an error, and how the
// window repeats what its boxes show.
std::string ErrorLine(const std::string& message);

// Writes ErrorLine(message) as one line to standard error.
void ReportError(const std::string& message);

}  // namespace norvo
