#include "app/batch/start.h"

#include "sim/file_error.h"

namespace norvo {
namespace {

RunResult StepToEnd(SimulationRun& run, Views* views, const RunLimits& limits,
                    const std::function<void(const StepSample&)>& onStep) {
  while (!run.CommandsDone()) {
    if (limits.maxSteps && run.steps() >= *limits.maxSteps) return run.Finish(RunEnd::kMaxSteps);
    const StepSample step = StepAndDraw(run, views);
    if (onStep) onStep(step);
    if (limits.stopRequested && !run.CommandsDone() && limits.stopRequested()) return run.Finish(RunEnd::kStopped);
  }
  return run.Finish(RunEnd::kCommandsDone);
}

}  // namespace

StepSample StepAndDraw(SimulationRun& run, Views* views) {
  const StepSample step = run.Step();
  if (views != nullptr) views->UpdateViews(run.robot(), run.commands(), step);
  return step;
}

void SaveViews(Views& views, const std::filesystem::path& folder, StartOutcome& outcome) {
  try {
    outcome.bitmaps = views.SaveBitmaps(folder);
  } catch (const FileError& error) {
    outcome.saveError = error.what();
  }
}

StartOutcome Start(SimulationRun& run, Views* views, const std::filesystem::path& outputFolder,
                   const RunLimits& limits, const std::function<void(const StepSample&)>& onStep) {
  if (views != nullptr) views->Bind();
  StartOutcome outcome;
  try {
    outcome.run = StepToEnd(run, views, limits, onStep);
  } catch (...) {
    run.Finish(RunEnd::kStopped);
    throw;
  }
  if (views != nullptr) SaveViews(*views, outputFolder, outcome);
  return outcome;
}

}  // namespace norvo
