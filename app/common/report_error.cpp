/*
 * Puts the program's name before a message and writes it to standard error in one call.
 */
#include "app/common/report_error.h"

#include <cstdio>

namespace norvo {

std::string ErrorLine(const std::string& message) { return std::string(kProgramName) + ": " + message; }

void ReportError(const std::string& message) { std::fprintf(stderr, "%s\n", ErrorLine(message).c_str()); }

}  // namespace norvo
