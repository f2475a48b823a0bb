/*
 * Looks up the published spellings of a run's end and steps a run to that end through a Runner.
 */
#include "sim/simulate.h"

#include "sim/runner.h"
#include "sim/simulation_run.h"

namespace norvo {

const RunEndName& NameOf(RunEnd end) {
  for (const RunEndName& name : kRunEndNames) {
    if (name.end == end) return name;
  }
  // A value outside the table gets the last entry, the stopped one.
  return kRunEndNames.back();
}

RunResult Simulate(SimulationRun& run, const RunLimits& limits,
                   const std::function<void(const StepSample&)>& afterStep) {
  Runner runner(run, limits);
  if (afterStep) runner.Observe(afterStep);
  return runner.RunToEnd();
}

}  // namespace norvo
