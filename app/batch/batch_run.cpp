#include "app/batch/batch_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/folder_run.h"
#include "app/batch/folder_runs.h"
#include "app/batch/run_plan.h"
#include "app/batch/run_table.h"
#include "app/batch/standard_output.h"
#include "app/common/output_folder.h"
#include "app/common/report_error.h"
#include "app/common/stop_signals.h"
#include "sim/folder_lock.h"

namespace norvo {

int RunBatch(const CommandLine& commandLine) {
  const StopSignals stopSignals;
  RunOutput output(RunOutput::Mode::kDirect);
  // One folder and no sweep: one run, whose folder's name cannot clash.
  const RunPlan plan = PlanRuns(commandLine);
  if (plan.error) {
    ReportError(plan.error->message);
    return kExitUsage;
  }
  PlannedRun run = plan.Run(0);
  // OUT once, before the run: the run would fail on it, and runs.csv again.
  // OUT is the run's folder and gets runs.csv after it: locked for both.
  FolderLock lock;
  if (commandLine.out) {
    if (const std::optional<Error> refused = TakeOutputFolder(*commandLine.out, lock)) {
      ReportError(refused->message);
      return kExitFileError;
    }
    run.options.folderLocked = true;
  }
  RunSummary summary;
  int status = RunFolder(run.dir, run.options, output, nullptr, &summary);
  if (StandardOutputFailed()) status = std::max(status, kExitFileError);
  if (commandLine.out) {
    const std::vector<RunRow> rows{RunRow{run.folderName, run.options.seed, run.options.rangeNoise, summary}};
    status = std::max(status, WriteRunTable(*commandLine.out, rows));
  }
  return status;
}

}  // namespace norvo
