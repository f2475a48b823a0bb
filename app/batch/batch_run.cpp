#include "app/batch/batch_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/folder_run.h"
#include "app/batch/folder_runs.h"
#include "app/batch/report_error.h"
#include "app/batch/run_plan.h"
#include "app/batch/run_table.h"
#include "app/batch/stop_signals.h"

namespace norvo {

int RunBatch(const CommandLine& commandLine) {
  const StopSignals stopSignals;
  RunOutput output(RunOutput::Mode::kDirect);
  // OUT once, before the run: the run would fail on it, and runs.csv again.
  if (commandLine.out) {
    if (const std::optional<std::string> error = CreateFolder(*commandLine.out)) {
      ReportError(*error);
      return kExitFileError;
    }
  }
  // One folder and no sweep: one run, whose folder's name cannot clash.
  const PlannedRun run = PlanRuns(commandLine).Run(0);
  RunRecord record;
  int status = RunFolder(run.dir, run.options, output, nullptr, &record);
  if (commandLine.out) {
    const std::vector<RunRow> rows{RunRow{run.folderName, run.options.seed, run.options.rangeNoise, record}};
    status = std::max(status, WriteRunTable(*commandLine.out, rows));
  }
  return status;
}

}  // namespace norvo
