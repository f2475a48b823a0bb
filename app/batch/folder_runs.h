#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/batch/folder_run.h"
#include "app/batch/run_table.h"
#include "app/common/command_line.h"

namespace norvo {

// What runs one folder: RunFolder's signature.
using FolderRunner = std::function<int(const std::string& dir, const FolderRunOptions& options, RunOutput& output,
                                       std::atomic<long long>* steps, RunSummary* summary)>;

// norvo-simu --batch with several folders or a sweep of seeds, in this one
// process: each run (PlanRuns) is made by RunFolder exactly as a separate
// `norvo-simu --batch --seed N --out ... DIR` would make it (its own noise
// from its seed, the same bytes), on at most commandLine.jobs threads at
// once; where fewer threads can be started, on those, with a line that
// says so, and with none, no run and kExitFileError. OUT is made and held
// first: one that cannot be made, or that another process writes into, is
// one error and no run. Each run's standard output and error reach ours
// whole, every line after "DIR: " ("DIR seed N: " in a sweep), in the
// order (folder, seed). A folder that cannot be entered, or two that would
// write into one folder, stop everything before any run. SIGINT, SIGTERM
// or SIGHUP stops every running run after its current step and starts no
// new one. When standard error is a terminal, a progress line counts the
// runs there. With --out, OUT/runs.csv gets a row for every run that
// began, in the same order, whatever the threads and the timing. The rows
// are set aside before the first run: when they do not fit in memory,
// nothing runs ("out of memory planning N runs", kExitFileError). Returns
// the worst exit status of the runs (the highest), kExitUsage for a folder
// that cannot be entered or a clash of names. A run whose `runner` throws
// fails alone, with the error after its name.
int RunFolders(const CommandLine& commandLine, const FolderRunner& runner = RunFolder);

// OUT/runs.csv of `rows`, OUT made if missing. Returns kExitOk, or
// kExitFileError with the error reported.
int WriteRunTable(const std::filesystem::path& out, const std::vector<RunRow>& rows);

}  // namespace norvo
