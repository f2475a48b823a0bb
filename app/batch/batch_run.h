#pragma once

#include "app/batch/command_line.h"
#include "app/batch/exit_status.h"

namespace norvo {

// norvo-simu --batch with one folder (or none: the current directory),
// which can be entered: RunFolder on it, its lines printed as they come,
// with SIGINT and SIGTERM caught so that a stop ends the run after its
// current step. Returns the exit status.
int RunBatch(const CommandLine& commandLine);

}  // namespace norvo
