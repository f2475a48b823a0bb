#pragma once

#include <string>

#include "sim/controller.h"

namespace norvo {

// Writes "norvo-simu: <message>" as one line to standard error: how batch
// mode reports an error, and how the window repeats what its boxes show.
void ReportError(const std::string& message);

// "after 57 steps, at command 2 of 7": where a run was cut short, for the
// line that says so.
std::string WhereRunEnded(long long steps, const controller& commands);

}  // namespace norvo
