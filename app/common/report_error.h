#pragma once

#include <string>
#include <string_view>

namespace norvo {

// The program's name, as it begins every line it writes to standard
// error and as its usage and version name it.
inline constexpr std::string_view kProgramName = "norvo-simu";

// "norvo-simu: <message>": how batch mode reports an error, and how the
// window repeats what its boxes show.
std::string ErrorLine(const std::string& message);

// Writes ErrorLine(message) as one line to standard error.
void ReportError(const std::string& message);

}  // namespace norvo
