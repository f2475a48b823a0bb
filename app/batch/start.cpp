#include "app/batch/start.h"

#include "sim/file_error.h"
#include "sim/runner.h"

namespace norvo {

void SaveViews(Views& views, const std::filesystem::path& folder, StartOutcome& outcome) {
  Views::SavedBitmaps saved = views.SaveBitmaps(folder);
  outcome.bitmaps = std::move(saved.written);
  outcome.saveErrors = std::move(saved.errors);
}

StartOutcome Start(SimulationRun& run, Views* views, const std::filesystem::path& outputFolder,
                   const RunLimits& limits, const std::function<void(const StepSample&)>& onStep) {
  if (views != nullptr) views->Bind();
  Runner runner(run, limits);
  if (views != nullptr) runner.Observe(DrawingOn(*views, run));
  if (onStep) runner.Observe(onStep);
  StartOutcome outcome;
  outcome.run = runner.RunToEnd();
  if (views != nullptr) SaveViews(*views, outputFolder, outcome);
  return outcome;
}

}  // namespace norvo
