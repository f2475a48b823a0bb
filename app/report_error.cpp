/*
 * Prints errors to standard error, with any percent sign in them kept literal.
 */
#include "app/report_error.h"

#include <cstdio>

namespace norvo {

void ReportError(const std::string& message) { std::fprintf(stderr, "norvo-simu: %s\n", message.c_str()); }

}  // namespace norvo
