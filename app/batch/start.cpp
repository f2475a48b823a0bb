#include "app/batch/start.h"

#include "sim/file_error.h"

namespace norvo {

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
  outcome.run = Simulate(run, limits, [&](const StepSample& step) {
    if (views != nullptr) views->UpdateViews(run.robot(), run.commands(), step);
    if (onStep) onStep(step);
  });
  if (views != nullptr) SaveViews(*views, outputFolder, outcome);
  return outcome;
}

}  // namespace norvo
