#pragma once

#include <string>

namespace norvo {

// Writes "norvo-simu: <message>" as one line to standard error: how batch
// mode reports an error, and how the window repeats what its boxes show.
void ReportError(const std::string& message);

}  // namespace norvo
