#pragma once

#include "app/batch/command_line.h"
#include "app/batch/exit_status.h"

namespace norvo {

// One run without a window in the current directory, as a click on Start
// makes it: reads controller.txt and auv.txt, sets dt to 0.1, runs, prints
// a one-line summary to standard output. Errors go to standard error as one
// line each, and so does, before the run, a note on each input file that was
// read leniently. Returns the exit status: kExitOk, kExitFileError, or 128 + the
// signal that stopped it.
int RunBatch(const CommandLine& commandLine);

}  // namespace norvo
