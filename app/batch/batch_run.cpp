#include "app/batch/batch_run.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "app/batch/input_check.h"
#include "app/batch/report_error.h"
#include "app/batch/start.h"
#include "app/batch/step_report.h"
#include "app/batch/stop_signals.h"
#include "display/views.h"
#include "sim/file_error.h"
#include "sim/number_format.h"

namespace norvo {
int RunBatch(const CommandLine& commandLine) {
  ReportLenientReading(commandLine.dirs.empty() ? std::string() : commandLine.dirs.front());
  try {
    MainWindowState state;
    std::optional<Views> views;
    if (!commandLine.noViews) views.emplace().Attach(state);
    const StopSignals stopSignals;

    StepReport stepReport(commandLine.progressFd.value_or(-1));
    RunLimits limits;
    limits.maxSteps = commandLine.maxSteps;
    limits.stopRequested = [&stepReport] {
      stepReport.AfterStep();
      return StopSignals::Received() != 0;
    };
    const StartOutcome outcome = Start(state, views ? &*views : nullptr, limits);
    const RunResult& result = outcome.run;
    if (result.end == RunEnd::kMaxSteps) {
      ReportError("run cut short by --max-steps " + WhereRunEnded(result.steps, state.commandList));
    }
    if (result.end == RunEnd::kStopped) {
      ReportError(std::string("run stopped by ") + (StopSignals::Received() == SIGINT ? "SIGINT " : "SIGTERM ") +
                 WhereRunEnded(result.steps, state.commandList));
    }
    if (result.logError) ReportError(*result.logError);
    if (outcome.saveError) ReportError(*outcome.saveError);
    if (result.logError || outcome.saveError) return kExitFileError;

    std::string written = "data.txt";
    for (const std::string& bitmap : outcome.bitmaps) written += ", " + bitmap;
    const auv& robot = state.robot;
    std::printf("%lld steps, final pose x=%s y=%s theta=%s v=%s; wrote %s\n", result.steps, RealText(robot.x).c_str(),
                RealText(robot.y).c_str(), RealText(robot.theta).c_str(), RealText(robot.v).c_str(), written.c_str());
    if (result.end == RunEnd::kStopped) return ExitForSignal(StopSignals::Received());
    return kExitOk;
  } catch (const FileError& error) {
    ReportError(error.what());
    return kExitFileError;
  }
}

}  // namespace norvo
