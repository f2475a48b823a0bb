#pragma once

#include "app/batch/command_line.h"

namespace norvo {

// norvo-simu --batch with several folders: every folder is run by a process
// of its own, the program itself started as `norvo-simu --batch [OPTIONS]
// DIR`, so each writes what a separate run would (the sensor noise starts
// afresh in each). At most commandLine.jobs run at once. Each folder's
// standard output and error reach ours whole, every line after "DIR: ", in
// the order the folders were given. A folder that cannot be entered stops
// everything before any run. SIGINT or SIGTERM stops every running folder
// after its current step and starts no new one. When standard error is a
// terminal, a progress line is drawn there. Returns the worst exit status
// of the folders (the highest), kExitUsage for a folder that cannot be
// entered.
int RunFolders(const CommandLine& commandLine);

}  // namespace norvo
