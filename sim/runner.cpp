#include "sim/runner.h"

#include <utility>

#include "sim/simulation_run.h"

namespace norvo {

Runner::Runner(SimulationRun& run, RunLimits limits) : run_(run), limits_(std::move(limits)) {
  if (limits_.stopCheckEvery < 1) limits_.stopCheckEvery = 1;
}

void Runner::Observe(Observer observer) { observers_.push_back(std::move(observer)); }

std::optional<RunEnd> Runner::End() const {
  if (run_.CommandsDone()) return RunEnd::kCommandsDone;
  if (stopped_) return RunEnd::kStopped;
  if (limits_.maxSteps && run_.steps() >= *limits_.maxSteps) return RunEnd::kMaxSteps;
  return std::nullopt;
}

bool Runner::StepOnce() {
  if (Ended()) return false;
  const StepSample step = run_.Step();
  for (const Observer& observer : observers_) observer(step);
  if (limits_.stopRequested && !run_.CommandsDone() && step.k % limits_.stopCheckEvery == 0 &&
      limits_.stopRequested()) {
    stopped_ = true;
  }
  return true;
}

long long Runner::RunFor(const RunBudget& budget) {
  long long made = 0;
  while (made < budget.steps) {
    if (budget.deadline && std::chrono::steady_clock::now() >= *budget.deadline) break;
    if (!StepOnce()) break;
    ++made;
  }
  return made;
}

RunResult Runner::RunToEnd() {
  try {
    while (StepOnce()) {
    }
  } catch (...) {
    Finish();
    throw;
  }
  return Finish();
}

RunResult Runner::Finish() { return run_.Finish(End().value_or(RunEnd::kStopped)); }

}  // namespace norvo
