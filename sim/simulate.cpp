#include "sim/simulate.h"

#include "sim/simulation_run.h"

namespace norvo {

RunResult Simulate(SimulationRun& run, const RunLimits& limits,
                   const std::function<void(const StepSample&)>& afterStep) {
  try {
    while (!run.CommandsDone()) {
      if (limits.maxSteps && run.steps() >= *limits.maxSteps) return run.Finish(RunEnd::kMaxSteps);
      const StepSample step = run.Step();
      if (afterStep) afterStep(step);
      if (limits.stopRequested && !run.CommandsDone() && limits.stopRequested()) {
        return run.Finish(RunEnd::kStopped);
      }
    }
  } catch (...) {
    run.Finish(RunEnd::kStopped);
    throw;
  }
  return run.Finish(RunEnd::kCommandsDone);
}

}  // namespace norvo
