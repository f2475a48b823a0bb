/*
 * Connects one run to the observers it has, steps it to its end or limits, then saves the views.
 */
#include "app/batch/start.h"

namespace norvo {

StartOutcome Start(SimulationRun& run, Views* views, const std::filesystem::path& outputFolder,
                   const RunLimits& limits, const std::function<void(const StepSample&)>& onStep) {
  if (views != nullptr) views->Bind();
  Runner runner(run, limits);
  if (views != nullptr) runner.Observe(DrawingOn(*views, run));
  // Calling an empty std::function throws, so only a set one is registered.
  if (onStep) runner.Observe(onStep);
  StartOutcome outcome;
  outcome.run = runner.RunToEnd();
  if (views != nullptr) SaveViews(*views, outputFolder, outcome);
  return outcome;
}

}  // namespace norvo
