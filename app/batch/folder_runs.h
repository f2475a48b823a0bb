#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "app/batch/command_line.h"
#include "app/batch/folder_run.h"

namespace norvo {

// What runs one folder: RunFolder's signature.
using FolderRunner = std::function<int(const std::string& dir, const FolderRunOptions& options, RunOutput& output,
                                       std::atomic<long long>* steps)>;

// norvo-simu --batch with several folders, in this one process: each
// folder is run by RunFolder exactly as a separate `norvo-simu --batch DIR`
// would run it (its own noise from the start, the same bytes), on at most
// commandLine.jobs threads at once. Each folder's standard output and error
// reach ours whole, every line after "DIR: ", in the order the folders
// were given. A folder that cannot be entered stops everything before any
// run. SIGINT or SIGTERM stops every running folder after its current step
// and starts no new one. When standard error is a terminal, a progress
// line is drawn there. Returns the worst exit status of the folders (the
// highest), kExitUsage for a folder that cannot be entered. A folder whose
// `runner` throws fails alone, with the error after its name.
int RunFolders(const CommandLine& commandLine, const FolderRunner& runner = RunFolder);

}  // namespace norvo
