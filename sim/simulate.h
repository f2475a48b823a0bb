#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "sim/error.h"
#include "sim/step_sample.h"

namespace norvo {

class SimulationRun;

// Bounds a caller may put on a run, which of itself ends only when the
// command list is done.
struct RunLimits {
  // The run ends after this many steps if the list is not done by then.
  std::optional<long long> maxSteps;
  // Polled after every stopCheckEvery-th step (its log line written, its
  // observers told, counted from the run's first step) that leaves the
  // list not done; true ends the run. A poll that takes a lock or a
  // language's signal check is then made once in so many steps.
  std::function<bool()> stopRequested;
  long long stopCheckEvery = 1;
};

enum class RunEnd {
  kCommandsDone,  // current reached count
  kMaxSteps,      // cut short by RunLimits::maxSteps
  kStopped,       // cut short by RunLimits::stopRequested, a stop or an error
};

// How a run's end is spelt where it is published: the outcome column of
// runs.csv, and Python's Run.outcome. Both spellings are public, so both
// are kept; this table is the one place that gives either.
struct RunEndName {
  RunEnd end;
  const char* runsCsv;
  const char* python;
};
inline constexpr std::array<RunEndName, 3> kRunEndNames = {{
    {RunEnd::kCommandsDone, "done", "done"},
    {RunEnd::kMaxSteps, "max-steps", "max_steps"},
    {RunEnd::kStopped, "stopped", "stopped"},
}};
const RunEndName& NameOf(RunEnd end);

struct RunResult {
  long long steps = 0;
  RunEnd end = RunEnd::kCommandsDone;
  // Why data.txt could not be created or written, if it could not. The run
  // itself goes on without its log in that case.
  std::optional<Error> logError;
};

// Steps `run` until every command is done or a limit ends it, then closes
// its log: a Runner run to its end. `afterStep`, when set, is given each
// step's sample as soon as the step is made (its log line written), before
// the limits are looked at: the caller's views, say. An error thrown inside
// a step, or by `afterStep`, leaves a closed log holding every line
// completed before it.
RunResult Simulate(SimulationRun& run, const RunLimits& limits = {},
                   const std::function<void(const StepSample&)>& afterStep = {});

}  // namespace norvo
