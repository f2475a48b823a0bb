#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sim/step_sample.h"

namespace norvo {

class SimulationRun;

// Bounds a caller may put on a run, which of itself ends only when the
// command list is done.
struct RunLimits {
  // The run ends after this many steps if the list is not done by then.
  std::optional<long long> maxSteps;
  // Polled after every complete step (its log line written) that leaves
  // the list not done; true ends the run.
  std::function<bool()> stopRequested;
};

enum class RunEnd {
  kCommandsDone,  // current reached count
  kMaxSteps,      // cut short by RunLimits::maxSteps
  kStopped,       // cut short by RunLimits::stopRequested
};

struct RunResult {
  long long steps = 0;
  RunEnd end = RunEnd::kCommandsDone;
  // Why data.txt could not be created or written, if it could not. The run
  // itself goes on without its log in that case.
  std::optional<std::string> logError;
};

// Steps `run` until every command is done or a limit ends it, then closes
// its log. `afterStep`, when set, is given each step's sample as soon as
// the step is made (its log line written), before the limits are looked
// at: the caller's views, say. An error thrown inside a step, or by
// `afterStep`, leaves a closed log holding every line completed before it.
RunResult Simulate(SimulationRun& run, const RunLimits& limits = {},
                   const std::function<void(const StepSample&)>& afterStep = {});

}  // namespace norvo
