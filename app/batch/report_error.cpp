/*
 * Formats message text, which is either printed to standard error or returned.
 */
#include "app/batch/report_error.h"

#include <cstdio>

namespace norvo {

void ReportError(const std::string& message) { std::fprintf(stderr, "norvo-simu: %s\n", message.c_str()); }

// `current` counts from zero: 0 of 7 reads "command 1 of 7".
std::string WhereRunEnded(long long steps, const controller& commands) {
  return "after " + std::to_string(steps) + " steps, at command " + std::to_string(commands.current + 1) + " of " +
         std::to_string(commands.count);
}

}  // namespace norvo
