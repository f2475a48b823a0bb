#pragma once

#include "app/common/command_line.h"
#include "app/common/exit_status.h"

namespace norvo {

// norvo-simu --batch with one folder (or none: the current directory),
// which can be entered, and no sweep of seeds: RunFolder on it, its lines
// printed as they come, with SIGINT, SIGTERM and SIGHUP caught so that a stop ends
// the run after its current step; with --out, OUT/runs.csv of its one row.
// Returns the exit status.
int RunBatch(const CommandLine& commandLine);

}  // namespace norvo
